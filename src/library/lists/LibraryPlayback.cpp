/*
 * Small helpers between a list and the shared player; with a null player each one does nothing or
 * answers false.
 */
#include "library/lists/LibraryPlayback.h"

#include "library/MusicPlayerControls.h"
#include "library/lists/PlayQueue.h"

#include "ui/NavigationController.h"

namespace libraryPlayback {

bool isPlaying(const MusicPlayerControls *player)
{
    return player && player->isPlaying();
}

void presentPlayer(ui::ViewController &list, MusicPlayerControls *player)
{
    ui::ViewController *screen = player ? player->playerScreen() : nullptr;
    if (!screen)
        return;
    // Presenting from the navigation controller lets the player cover the bar too; a list outside
    // one presents itself.
    ui::ViewController *presenter = list.navigationController();
    if (!presenter)
        presenter = &list;
    presenter->presentViewController(screen, true);
}

void play(ui::ViewController &list, MusicPlayerControls *player, const PlayQueue &queue)
{
    // index is -1 when fromResults found no song at the tapped row.
    if (!player || queue.isEmpty() || queue.index < 0)
        return;
    player->initWithQueue(queue);
    presentPlayer(list, player);
}

} // namespace libraryPlayback
