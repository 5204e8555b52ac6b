#pragma once

#include "ui/ActionSheetDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/TableViewController.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>

class AppServices;

// The music folder itself, entry by entry (not the library's records): each file's title, artist
// and artwork as its tags give them. Delete removes the file from the disk (its library record
// stays); a click offers "Edit Tags", "Play" and "Library >" (record the file in the library). The
// tags are read off the main thread, a screenful at a time.
class MusicManageViewController : public ui::TableViewController, public ui::ActionSheetDelegate {
    Q_OBJECT
public:
    struct EntryInfo {
        QString title;
        QString artist;
        QImage artwork;
    };

    explicit MusicManageViewController(AppServices &services, QObject *parent = nullptr);
    ~MusicManageViewController() override;

    // The entry names of the music folder, one per row, in the order the listing gives.
    const QStringList &fileList() const { return fileList_; }
    void prepareTable();
    // The full path of a row's entry.
    QString pathAtRow(int row) const;
    // What the row shows once its tags are read; none before.
    const EntryInfo *infoForPath(const QString &path) const;

    void deleteFileAtIndex(int row);
    void editTags(const QString &path);
    void setNowPlayingButton();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    bool canEditRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;

signals:
    // The tags of an entry have been read.
    void entryRead(const QString &path);

private:
    void readInBackground(const QString &path);
    void entryArrived(const QString &path, const EntryInfo &info);

    AppServices &services_;
    QStringList fileList_;
    QHash<QString, EntryInfo> infos_;
    QHash<QString, bool> reading_;
    QPointer<ui::BarButtonItem> barNowPlayingButtonItem_;
    QString sheetPath_;
};
