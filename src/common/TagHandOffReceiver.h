#pragma once

// The screen that waits for a catalogue track's tags: the tag editor. Its "Set tags by Search"
// turns isSettingTags on and pushes a new album search; an album page opened
// from there, finding this receiver on its navigation stack, leaves the tags under the hand-off
// keys (TagHandOff), calls resetwithInfo() and pops back to the receiver. An album page whose
// stack holds no receiver clears a left-over isSettingTags and opens the song search instead.
class TagHandOffReceiver {
public:
    virtual ~TagHandOffReceiver() = default;

    // Takes the tags left under the hand-off keys into the editor's fields and cover, and turns
    // isSettingTags off.
    virtual void resetwithInfo() = 0;
};
