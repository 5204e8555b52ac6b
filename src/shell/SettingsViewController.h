#pragma once

#include "shell/SettingsTableScreen.h"

#include "ui/ActionSheetDelegate.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class AppServices;

namespace foundation {
class Settings;
}
namespace services {
class FeedbackForm;
}
namespace ui {
class Switch;
}

// The settings screen: a grouped table of skins, library rescan, the tagging switch and contact,
// a footer with three social-network buttons, a donation button and a thanks line, and a bar
// button that offers to follow the developer's account. The application delegate keeps the one
// instance for the life of the process.
class SettingsViewController : public SettingsTableScreen, public ui::ActionSheetDelegate {
    Q_OBJECT
public:
    // Where the maker can be found: settings under their own keys, with defaults used while a key
    // holds no text.
    struct MakerAccounts {
        QString twitterHandle;
        QString developerHandle;
        QString facebookProfileId;
        QString googlePlusProfileId;
        QString twitterWebHost;
        QString facebookWebHost;
        QString googlePlusWebHost;
        QString supportAddress;
        QString donationButtonId;
        QString paymentHost;

        static MakerAccounts fromSettings(const foundation::Settings &settings);
    };

    // An account on a network: the address that tells whether the network's application is
    // there, the account in that application, and the account's web page.
    struct AccountAddresses {
        QUrl probe;
        QUrl inApplication;
        QUrl onTheWeb;
    };

    // The services rescan the music folder for "Update Library" and are handed to the skin picker.
    explicit SettingsViewController(AppServices &services, QObject *parent = nullptr);
    ~SettingsViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    QString titleForFooter(ui::TableView &tableView, int section) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;

    void switchChanged(ui::Switch *sender);
    void twitter();
    void facebookprofile();
    void googlePlus();
    void paypalURL();
    void moreSupport();

    // The switch of the tagging row, replaced each time that row's cell is built.
    ui::Switch *assumeSwitch() const;
    // The form made by the last tap on the contact row, while its navigation controller keeps it.
    services::FeedbackForm *feedbackViewController() const;

    // The addresses the buttons open, built from the settings.
    static AccountAddresses twitterAccount(const MakerAccounts &maker);
    static AccountAddresses developerAccount(const MakerAccounts &maker);
    static AccountAddresses facebookAccount(const MakerAccounts &maker);
    static AccountAddresses googlePlusAccount(const MakerAccounts &maker);
    static QUrl donationPage(const MakerAccounts &maker);

signals:
    // The skin picker this screen opened is restarting the application (ThemeController::restarting).
    void skinRestarting();

private:
    QWidget *makeFooter();
    void showFeedbackForm();
    static void openAccount(const AccountAddresses &account);

    AppServices &services_;
    QPointer<ui::Switch> assumeSwitch_;
    QPointer<services::FeedbackForm> feedbackViewController_;
    // The message of a form left without sending, for the next form.
    QString feedbackDraft_;
};
