#include "library/lists/LibraryPlayback.h"

#include "library/MusicPlayerControls.h"
#include "library/lists/PlayQueue.h"
#include "shell/AppDelegate.h"

#include "ui/NavigationController.h"

namespace libraryPlayback {

namespace {
MusicPlayerControls *sharedPlayer()
{
    return sharedAppDelegate ? sharedAppDelegate->playerControls() : nullptr;
}
} // namespace

bool isPlaying()
{
    const MusicPlayerControls *player = sharedPlayer();
    return player && player->isPlaying();
}

void presentPlayer(ui::ViewController &list)
{
    MusicPlayerControls *player = sharedPlayer();
    ui::ViewController *screen = player ? player->playerScreen() : nullptr;
    if (!screen)
        return;
    ui::ViewController *presenter = list.navigationController();
    if (!presenter)
        presenter = &list;
    presenter->presentViewController(screen, true);
}

void play(ui::ViewController &list, const PlayQueue &queue)
{
    MusicPlayerControls *player = sharedPlayer();
    if (!player || queue.isEmpty() || queue.index < 0)
        return;
    player->initWithQueue(queue);
    presentPlayer(list);
}

} // namespace libraryPlayback
