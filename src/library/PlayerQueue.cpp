#include "library/PlayerQueue.h"

#include <QRandomGenerator>

#include <utility>

PlayerQueue::PlayerQueue()
    : random_([](quint32 bound) { return QRandomGenerator::global()->bounded(bound); })
{
}

void PlayerQueue::replace(std::vector<Entry> entries, int current)
{
    entries_ = std::move(entries);
    current_ = 0;
    setCurrent(current);
}

void PlayerQueue::clear()
{
    entries_.clear();
    current_ = 0;
}

QStringList PlayerQueue::paths() const
{
    QStringList paths;
    paths.reserve(count());
    for (const Entry &entry : entries_)
        paths << entry.path;
    return paths;
}

void PlayerQueue::setPath(int index, const QString &path)
{
    if (index >= 0 && index < count())
        entries_[static_cast<std::size_t>(index)].path = path;
}

void PlayerQueue::setCurrent(int index)
{
    if (index >= 0 && index < count())
        current_ = index;
}

int PlayerQueue::nextIndex() const
{
    return current_ + 1 >= count() ? 0 : current_ + 1;
}

int PlayerQueue::previousIndex() const
{
    return current_ == 0 ? std::max(count() - 1, 0) : current_ - 1;
}

void PlayerQueue::shuffle()
{
    // A forward Fisher-Yates pass, following where the current entry goes, which then changes
    // places with whatever landed on the current index: the song that plays stays the current
    // one, so Repeat One and the end of the song go on with it, and the others are in random order.
    const auto size = static_cast<quint32>(entries_.size());
    quint32 playing = static_cast<quint32>(current_);
    for (quint32 i = 0; i < size; ++i) {
        const quint32 j = i + random_(size - i);
        std::swap(entries_[i], entries_[j]);
        if (playing == i)
            playing = j;
        else if (playing == j)
            playing = i;
    }
    if (size > 0)
        std::swap(entries_[static_cast<std::size_t>(current_)], entries_[playing]);
}

void PlayerQueue::setRandom(Random random)
{
    random_ = std::move(random);
}
