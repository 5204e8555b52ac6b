#pragma once

#include "ui/UserInterfaceIdiom.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the application was started with: melodrift [--idiom phone|pad] [FILE...], where a FILE is a
// path (relative to the folder the launch was typed in) or a file URL.
class LaunchArguments {
public:
    // The first argument is the program's own name.
    static LaunchArguments parse(const QStringList &arguments);

    ui::UserInterfaceIdiom idiom() const { return idiom_; }
    // Whether the idiom was asked for rather than the phone taken by default.
    bool idiomGiven() const { return idiomGiven_; }
    QStringList files() const { return files_; }

    // The files to hand to the library, as absolute paths of files that exist; for every other
    // argument a line telling the user why it was left out goes to `notices`.
    QStringList filesToHandOver(QStringList &notices) const;

    // The name a running instance gives its window to later launches ("phone" or "pad").
    static QString idiomName(ui::UserInterfaceIdiom idiom);
    // Why a launch that asked for one window raised the running instance's other one; none when
    // nothing needs saying (no idiom asked for, the same one, or the running one did not say).
    std::optional<QString> otherWindowNotice(const QString &runningIdiomName) const;

private:
    ui::UserInterfaceIdiom idiom_ = ui::UserInterfaceIdiom::Phone;
    bool idiomGiven_ = false;
    QStringList files_;
};
