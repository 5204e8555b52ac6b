#include "catalogue/SearchViewController.h"

SearchViewController::SearchViewController(QObject *parent)
    : ui::ViewController(parent)
{
    setTitle(tr("Search"));
}

SearchViewController::~SearchViewController() = default;

std::unique_ptr<SearchViewController> SearchViewController::initWithSearch(const QString &term)
{
    auto screen = std::make_unique<SearchViewController>();
    screen->view();
    Q_UNUSED(term);
    return screen;
}

std::unique_ptr<SearchViewController> SearchViewController::initWithSearch(const QString &term,
                                                                          const TrackMetadata &metadata)
{
    auto screen = std::make_unique<SearchViewController>();
    screen->metaData_ = metadata;
    screen->view();
    Q_UNUSED(term);
    return screen;
}

void SearchViewController::viewDidLoad()
{
}
