#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QJsonObject;
class QJsonValue;

// The fields of one catalogue answer as parallel lists: one list per key, one entry per result,
// the same index across lists. A result that lacks a key gets an empty text under it, so the
// lists always have the same length.
class CatalogueLists {
public:
    CatalogueLists() = default;
    explicit CatalogueLists(QStringList keys);

    const QStringList &keys() const { return keys_; }
    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    // The values of one key in result order; an empty list for a key that is not read.
    QStringList list(const QString &key) const;
    QString value(const QString &key, int row) const;
    // Whether result `row` carried the key at all (an empty text may also have been sent).
    bool contains(const QString &key, int row) const;

    void append(const QJsonObject &result);

    // A value as text: strings as they are, numbers in decimal form, true/false; anything else empty.
    static QString textOf(const QJsonValue &value);

private:
    QStringList keys_;
    QHash<QString, QStringList> values_;
    QHash<QString, QList<bool>> present_;
    int count_ = 0;
};
