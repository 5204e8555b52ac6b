#pragma once

#include "catalogue/SiteSearchResult.h"

#include <QDebug>
#include <QString>

#include <ostream>

// Readable failure messages for the values these tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const SiteSearchResult &result, std::ostream *out)
{
    QString text;
    QDebug(&text).nospace() << result.dictionary();
    *out << text.toStdString();
}
