/*
 * Runs the settings screen: the rows come from the Section enumeration, taps are dispatched by
 * section in didSelectRow, and the footer and bar button open the maker's accounts, the donation
 * page and the developer's account. Every address is built afresh at each tap from
 * MakerAccounts::fromSettings, so a changed setting takes effect on the next tap. The tagging
 * switch writes straight to the settings, and viewDidAppear rebuilds the cells so the switch shows
 * the stored value again.
 */
#include "shell/SettingsViewController.h"

#include "common/AppServices.h"
#include "common/MenuButton.h"
#include "common/SettingsKeys.h"
#include "foundation/Settings.h"
#include "services/Analytics.h"
#include "services/FeedbackForm.h"
#include "services/UrlOpener.h"
#include "services/WebBrowser.h"
#include "common/SkinSteps.h"
#include "shell/SocialGlyphButton.h"
#include "shell/ThemeController.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/FixedWidthBlock.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QUrlQuery>

namespace {

// Each value is a section index; SectionCount, four, is what numberOfSections reports, and every
// section has a single row.
enum Section { SkinsSection = 0, LibrarySection = 1, TaggingSection = 2, ContactSection = 3, SectionCount };

const QString taggingFooter = QStringLiteral(
    "Turned on, this setting will tag and store files downloaded with the track you selected from an "
    "album. Be sure to select a download that matches the track.");

// The maker's accounts: the settings keys and their defaults.
struct MakerSetting {
    const char *key;
    const char *fallback;
};
const MakerSetting twitterHandleSetting{"makerTwitterHandle", "melodrift_app"};
const MakerSetting developerHandleSetting{"developerTwitterHandle", "melodrift_dev"};
const MakerSetting facebookProfileSetting{"makerFacebookProfileId", "100004217300001"};
const MakerSetting googlePlusProfileSetting{"makerGooglePlusProfileId", "104217300000000000001"};
const MakerSetting twitterHostSetting{"twitterWebHost", "twitter.com"};
const MakerSetting facebookHostSetting{"facebookWebHost", "www.facebook.com"};
const MakerSetting googlePlusHostSetting{"googlePlusWebHost", "plus.google.com"};
const MakerSetting supportAddressSetting{"makerSupportAddress", "support@melodrift.example"};
const MakerSetting donationButtonSetting{"donationButtonId", "MDRFT7EXAMPLE42"};
const MakerSetting paymentHostSetting{"paymentHost", "www.paypal.com"};

const QString thanksLine = QStringLiteral("Mira Okafor and the beta testers");

// A key that is missing or holds an empty string yields the built-in default, so clearing a
// setting restores the default.
QString valueOf(const foundation::Settings &settings, const MakerSetting &setting)
{
    const QString value = settings.stringForKey(QLatin1String(setting.key));
    return value.isEmpty() ? QString::fromLatin1(setting.fallback) : value;
}

// Values from the settings go into addresses as data: each path segment and query value is
// encoded whole, so it can never add a segment, a query item or a fragment of its own.
QUrl address(const QString &scheme, const QString &host, const QStringList &segments,
             const QList<std::pair<QString, QString>> &query = {})
{
    // For example, scheme https, host H, segments {profile.php} and query {id, 7} give the path
    // /profile.php and the query id=7; with no query items the address has no query part at all.
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    QString path;
    for (const QString &segment : segments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    url.setPath(path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto &[key, value] : query)
            items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(items);
    }
    return url;
}

} // namespace

SettingsViewController::MakerAccounts SettingsViewController::MakerAccounts::fromSettings(const foundation::Settings &settings)
{
    // Reads all ten keys at once and caches nothing, so each caller sees the settings as they are
    // at that moment.
    MakerAccounts maker;
    maker.twitterHandle = valueOf(settings, twitterHandleSetting);
    maker.developerHandle = valueOf(settings, developerHandleSetting);
    maker.facebookProfileId = valueOf(settings, facebookProfileSetting);
    maker.googlePlusProfileId = valueOf(settings, googlePlusProfileSetting);
    maker.twitterWebHost = valueOf(settings, twitterHostSetting);
    maker.facebookWebHost = valueOf(settings, facebookHostSetting);
    maker.googlePlusWebHost = valueOf(settings, googlePlusHostSetting);
    maker.supportAddress = valueOf(settings, supportAddressSetting);
    maker.donationButtonId = valueOf(settings, donationButtonSetting);
    maker.paymentHost = valueOf(settings, paymentHostSetting);
    return maker;
}

SettingsViewController::SettingsViewController(AppServices &services, QObject *parent)
    : SettingsTableScreen(parent)
    , services_(services)
{
    // Called for its effect alone: it builds the view through loadView, so the table exists when
    // the footer is set on the next line.
    view();
    tableView()->setTableFooterView(makeFooter());

    // The system action button on the right opens the developer sheet of moreSupport.
    auto *more = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action, this);
    more->setAction(this, [this] { moreSupport(); });
    navigationItem()->setRightBarButtonItem(more);
}

SettingsViewController::~SettingsViewController() = default;

void SettingsViewController::viewDidLoad()
{
    SettingsTableScreen::viewDidLoad();
    installMenuButton(*this);
}

void SettingsViewController::viewDidAppear(bool animated)
{
    SettingsTableScreen::viewDidAppear(animated);
    // Each appearance is reported as a screen view named Settings.
    services_.analytics().sendScreenView(QStringLiteral("Settings"));
    // The skin's bar style and status bar go first and setLightStatusBar after them, so the light
    // bar is the one left; the title colour comes last.
    applySkinSteps(services_.skins(), *this, SkinStep::BarStyle | SkinStep::StatusBar);
    setLightStatusBar();
    applySkinSteps(services_.skins(), *this, SkinStep::TitleColor);
    // Rebuilding the cells re-reads the tagging flag, which may have changed elsewhere.
    reloadTables();
}

int SettingsViewController::numberOfSections(ui::TableView &)
{
    return SectionCount;
}

int SettingsViewController::numberOfRowsInSection(ui::TableView &, int)
{
    return 1;
}

QString SettingsViewController::titleForFooter(ui::TableView &, int section)
{
    return section == TaggingSection ? taggingFooter : QString();
}

std::unique_ptr<ui::TableViewCell> SettingsViewController::cellForRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    // A new cell is made on every call, so the tagging switch made with it is new each time as
    // well.
    auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    switch (indexPath.section) {
    case SkinsSection:
        cell->textLabel()->setText(tr("Skins"));
        break;
    case LibrarySection:
        cell->textLabel()->setText(tr("Update Library"));
        break;
    case TaggingSection: {
        cell->textLabel()->setText(QStringLiteral("zEziroz Tagging"));
        auto *toggle = new ui::Switch;
        // The latest switch replaces the one remembered, so switchChanged acts only for the switch
        // on screen now.
        assumeSwitch_ = toggle;
        connect(toggle, &ui::Switch::valueChanged, this, [this, toggle] { switchChanged(toggle); });
        cell->setAccessoryView(toggle);
        // The switch starts from the stored flag, and the switchChanged call that follows writes
        // that same state back to the settings.
        toggle->setOn(services_.settings().value(settingsKeys::searchAssume));
        switchChanged(toggle);
        break;
    }
    // Reached only by ContactSection, because every other section of the four has its own case.
    default:
        cell->textLabel()->setText(tr("Contact Us"));
        cell->textLabel()->setTextAlignment(Qt::AlignHCenter);
        break;
    }
    return cell;
}

void SettingsViewController::switchChanged(ui::Switch *sender)
{
    // A switch from an earlier build of the row, or a null sender, is ignored, so only the switch
    // on screen writes the flag.
    if (sender && sender == assumeSwitch_)
        services_.settings().setValue(settingsKeys::searchAssume, sender->isOn());
}

void SettingsViewController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    switch (indexPath.section) {
    case SkinsSection:
        // Without a navigation controller the tap does nothing; the picker's restarting signal is
        // passed on as this screen's skinRestarting.
        if (ui::NavigationController *navigation = navigationController()) {
            auto picker = std::make_unique<ThemeController>(services_);
            connect(picker.get(), &ThemeController::restarting, this, &SettingsViewController::skinRestarting);
            navigation->pushViewController(std::move(picker), true);
        }
        break;
    case LibrarySection:
        services_.rescanLibrary();
        break;
    case ContactSection:
        showFeedbackForm();
        break;
    // A tap on the tagging row does nothing; its switch carries the setting.
    default:
        break;
    }
}

void SettingsViewController::openAccount(const AccountAddresses &account)
{
    // The probe only asks whether the network's application handles its scheme; if it does, the
    // account opens there, otherwise its web page opens.
    if (services::UrlOpener::canOpenUrl(account.probe))
        services::UrlOpener::openUrlOrAlert(account.inApplication);
    else
        services::UrlOpener::openUrlOrAlert(account.onTheWeb);
}

void SettingsViewController::twitter()
{
    openAccount(twitterAccount(MakerAccounts::fromSettings(services_.settings())));
}

void SettingsViewController::facebookprofile()
{
    openAccount(facebookAccount(MakerAccounts::fromSettings(services_.settings())));
}

void SettingsViewController::googlePlus()
{
    openAccount(googlePlusAccount(MakerAccounts::fromSettings(services_.settings())));
}

void SettingsViewController::showFeedbackForm()
{
    auto form = std::make_unique<services::FeedbackForm>(services::FeedbackForm::defaultTopics(),
                                                         services::FeedbackForm::defaultLocalizedTopics());
    // The support address from the settings is the only recipient.
    form->setToRecipients({MakerAccounts::fromSettings(services_.settings()).supportAddress});
    // A message left unsent (Escape, the back button) comes back in the next form.
    form->setMessage(feedbackDraft_);
    // The draft follows each edit and is cleared once the form reports that the message was sent.
    connect(form.get(), &services::FeedbackForm::messageChanged, this,
            [this](const QString &message) { feedbackDraft_ = message; });
    connect(form.get(), &services::FeedbackForm::sent, this, [this] { feedbackDraft_.clear(); });
    // The QPointer becomes null when the form is destroyed, which happens as this method returns
    // if there is no navigation controller to take the form.
    feedbackViewController_ = form.get();
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(form), true);
}

void SettingsViewController::paypalURL()
{
    // The browser is pushed only under a navigation controller; otherwise it is destroyed when
    // this method returns.
    auto browser = std::make_unique<services::WebBrowser>(donationPage(MakerAccounts::fromSettings(services_.settings())));
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(browser), true);
}

void SettingsViewController::moreSupport()
{
    const MakerAccounts maker = MakerAccounts::fromSettings(services_.settings());
    // The sheet has a cancel button, no destructive button and one other button, reading Follow @
    // and the developer handle, which actionSheetClickedButton receives as index 0.
    auto sheet = std::make_unique<ui::ActionSheet>(tr("Developer Info"), this, tr("Cancel"), QString(),
                                                   QStringList{tr("Follow") + QStringLiteral(" @") + maker.developerHandle});
    ui::ActionSheet::showInView(std::move(sheet), view());
}

void SettingsViewController::actionSheetClickedButton(ui::ActionSheet &, int buttonIndex)
{
    // Only index 0, the follow button, acts; any other index does nothing.
    if (buttonIndex == 0)
        openAccount(developerAccount(MakerAccounts::fromSettings(services_.settings())));
}

ui::Switch *SettingsViewController::assumeSwitch() const
{
    return assumeSwitch_;
}

services::FeedbackForm *SettingsViewController::feedbackViewController() const
{
    return feedbackViewController_;
}

SettingsViewController::AccountAddresses SettingsViewController::twitterAccount(const MakerAccounts &maker)
{
    // Probe: the bare twitter scheme. In the application: scheme twitter, host user, and the
    // handle as the screen_name query value. On the web: https on the Twitter web host with the
    // handle as the single path segment.
    return {QUrl(QStringLiteral("twitter://")),
            address(QStringLiteral("twitter"), QStringLiteral("user"), {},
                    {{QStringLiteral("screen_name"), maker.twitterHandle}}),
            address(QStringLiteral("https"), maker.twitterWebHost, {maker.twitterHandle})};
}

SettingsViewController::AccountAddresses SettingsViewController::developerAccount(const MakerAccounts &maker)
{
    // A copy with the developer handle in the Twitter handle's place, so the developer account is
    // built exactly as the maker's is.
    MakerAccounts developer = maker;
    developer.twitterHandle = maker.developerHandle;
    return twitterAccount(developer);
}

SettingsViewController::AccountAddresses SettingsViewController::facebookAccount(const MakerAccounts &maker)
{
    // In the application the profile id is the path under host profile of the fb scheme; on the
    // web it is the id query value of profile.php.
    return {QUrl(QStringLiteral("fb://")),
            address(QStringLiteral("fb"), QStringLiteral("profile"), {maker.facebookProfileId}),
            address(QStringLiteral("https"), maker.facebookWebHost, {QStringLiteral("profile.php")},
                    {{QStringLiteral("id"), maker.facebookProfileId}})};
}

SettingsViewController::AccountAddresses SettingsViewController::googlePlusAccount(const MakerAccounts &maker)
{
    // The empty last segment adds a trailing slash, giving the path /u/, then the id, then /; the
    // in-application address uses the web host as its host.
    return {QUrl(QStringLiteral("gplus://")),
            address(QStringLiteral("gplus"), maker.googlePlusWebHost,
                    {QStringLiteral("u"), maker.googlePlusProfileId, QString()}),
            address(QStringLiteral("https"), maker.googlePlusWebHost, {maker.googlePlusProfileId})};
}

QUrl SettingsViewController::donationPage(const MakerAccounts &maker)
{
    // Path cgi-bin/webscr with two query items: cmd set to _s-xclick and hosted_button_id set to
    // the donation button id from the settings.
    return address(QStringLiteral("https"), maker.paymentHost, {QStringLiteral("cgi-bin"), QStringLiteral("webscr")},
                   {{QStringLiteral("cmd"), QStringLiteral("_s-xclick")},
                    {QStringLiteral("hosted_button_id"), maker.donationButtonId}});
}

QWidget *SettingsViewController::makeFooter()
{
    // The footer is drawn for the phone width and stands centred in wider windows.
    auto *block = new ui::FixedWidthBlock(QSize(320, 250));
    // Every control below is placed on this content widget in the block's 320 by 250 coordinates.
    QWidget *footer = block->content();

    // index picks the glyph that makeSocialGlyphButton renders, x is the left edge, and action is
    // the member run on a completed tap.
    struct GlyphButton {
        int index;
        int x;
        QColor fill;
        void (SettingsViewController::*action)();
    };
    // Three 50-point buttons at x 25, 135 and 245 span 25 to 295, leaving 25 points at each side
    // of the 320 width and 60 between buttons.
    const GlyphButton glyphButtons[] = {
        {5, 25, QColor::fromRgbF(0.251f, 0.6f, 1.0f), &SettingsViewController::twitter},
        {8, 135, QColor::fromRgbF(0.827f, 0.282f, 0.212f), &SettingsViewController::googlePlus},
        {2, 245, QColor::fromRgbF(0.231f, 0.349f, 0.596f), &SettingsViewController::facebookprofile},
    };
    for (const GlyphButton &glyph : glyphButtons) {
        auto button = makeSocialGlyphButton(glyph.index, glyph.x, 0, 50, this,
                                            [this, action = glyph.action] { (this->*action)(); }, glyph.fill, 0);
        button->setParent(footer);
        button->setFocusPolicy(Qt::StrongFocus);
        // The footer now owns the button as its Qt parent, so the unique_ptr lets go of it without
        // deleting it.
        button.release();
    }

    auto *donation = new ui::Button(ui::Button::Type::Custom, footer);
    donation->setGeometry(80, 75, 164, 62);
    donation->setBackgroundImage(ui::Image::named(QStringLiteral("paypal")));
    donation->setAccessibleName(tr("Donate"));
    donation->setFocusPolicy(Qt::StrongFocus);
    // The donation page opens on touch down, when the finger lands, while the glyph buttons wait
    // for the touch to end inside them.
    connect(donation, &ui::Button::touchDown, this, &SettingsViewController::paypalURL);

    auto *thanksTitle = new ui::Label(tr("Special Thanks:"), footer);
    thanksTitle->setGeometry(0, 150, 320, 30);
    thanksTitle->setTextAlignment(Qt::AlignHCenter);
    auto *thanks = new ui::Label(thanksLine, footer);
    thanks->setGeometry(0, 170, 320, 30);
    thanks->setTextAlignment(Qt::AlignHCenter);
    // Returns the block, not its content, so the table footer takes the block's fixed size.
    return block;
}
