#pragma once

#include "ui/ActionSheetDelegate.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The player's Options sheet, titled with the song's name: "Edit Tags" and "Open In..." (the
// desktop's own application for the file), and "Cancel". What each choice does is given by the
// player; a choice that cannot be carried out says so in an alert.
class PlayerOptionsSheet : public ui::ActionSheetDelegate {
public:
    struct Actions {
        // False when the song cannot be edited (no library record, no editor).
        std::function<bool()> editTags;
        QString songPath;
    };

    static constexpr int editTagsIndex = 0;
    static constexpr int openInIndex = 1;

    void show(QWidget *view, const QString &songName, Actions actions);

    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;

private:
    void openIn() const;

    Actions actions_;
};
