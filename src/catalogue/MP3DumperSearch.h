#pragma once

#include <QString>

// A plain song record of an MP3-site search: title, file address and artist.
class MP3DumperSearch {
public:
    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }
    QString url() const { return url_; }
    void setUrl(const QString &url) { url_ = url; }
    QString artist() const { return artist_; }
    void setArtist(const QString &artist) { artist_ = artist; }

private:
    QString title_;
    QString url_;
    QString artist_;
};
