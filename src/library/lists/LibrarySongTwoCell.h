#pragma once

#include "ui/TableViewCell.h"

namespace ui {
class Label;
}

// A song row of one album: the track number, the title and the duration on one line.
class LibrarySongTwoCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit LibrarySongTwoCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    ui::Label *trackLabel() const { return trackLabel_; }
    ui::Label *songLabel() const { return songLabel_; }
    ui::Label *durationLabel() const { return durationLabel_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ui::Label *trackLabel_;
    ui::Label *songLabel_;
    ui::Label *durationLabel_;
};
