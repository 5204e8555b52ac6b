/*
 * Shows an action sheet titled with the song's name and keeps the player's actions, then carries
 * out the chosen button. Edit Tags runs the player's callback, and Open In... hands the file to
 * the desktop; when either cannot be done, an alert says so. The click handler matches indexes
 * against editTagsIndex and openInIndex, so the order of the titles given here must stay in step
 * with them.
 */
#include "library/PlayerOptionsSheet.h"

#include "services/UrlOpener.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"

#include <QFileInfo>

void PlayerOptionsSheet::show(QWidget *view, const QString &songName, Actions actions)
{
    // Kept until the next show, since the click arrives later and reads these actions.
    actions_ = std::move(actions);
    ui::ActionSheet::showInView(
        std::make_unique<ui::ActionSheet>(songName, this, QStringLiteral("Cancel"), QString(),
                                          QStringList{QStringLiteral("Edit Tags"), QStringLiteral("Open In...")}),
        view);
}

void PlayerOptionsSheet::actionSheetClickedButton(ui::ActionSheet &, int buttonIndex)
{
    if (buttonIndex == editTagsIndex) {
        // A player that gave no editTags callback gets the same alert as one whose callback
        // answers false.
        if (!actions_.editTags || !actions_.editTags())
            ui::AlertView::show(QStringLiteral("Edit Tags"), QStringLiteral("This song's tags cannot be edited."),
                                nullptr, QStringLiteral("OK"));
    } else if (buttonIndex == openInIndex) {
        openIn();
    }
}

void PlayerOptionsSheet::openIn() const
{
    const QString path = actions_.songPath;
    if (services::UrlOpener::openFile(path))
        return;
    // Only the file's name appears in the message, not its full path.
    ui::AlertView::show(QStringLiteral("Open In..."),
                        QStringLiteral("No application could open \"%1\".").arg(QFileInfo(path).fileName()), nullptr,
                        QStringLiteral("OK"));
}
