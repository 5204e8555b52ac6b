#pragma once

#include "catalogue/CatalogueLists.h"

#include <QString>

// One decoded catalogue answer.
struct CatalogueAnswer {
    enum class Form {
        Results,   // the "response" list, read into lists
        Empty,     // the album search's {"empty": ...}: ask again
        Malformed, // not an object, or no "response" list
    };
    Form form = Form::Malformed;
    CatalogueLists lists;
    QString problem; // for Malformed: what is wrong, fit to show
};
