/*
 * Tests services::FeedbackForm, which composes a mailto: URL from recipients, a chosen topic and a
 * message, and hands it to UrlOpener. The fixture replaces UrlOpener's handler, so every handed-on
 * URL is recorded and the test chooses whether the mail client accepts it; TearDown restores the
 * previous handler. One test shows the form in a navigation stack inside a window and presses its
 * right bar button. It checks the DialogHook alert when no client accepts, and the return to the
 * previous screen when one does.
 */
#include "services/FeedbackForm.h"

#include "services/UrlOpener.h"
#include "ui/BarButtonItem.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using services::FeedbackForm;
using services::UrlOpener;

namespace {

class FeedbackFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setHandler returns the handler it replaces, which is kept so that TearDown can put it
        // back for later tests.
        previous = UrlOpener::setHandler([this](const QUrl &url) {
            handedOn.push_back(url);
            return clientAccepts;
        });
    }
    void TearDown() override { UrlOpener::setHandler(previous); }

    UrlOpener::Handler previous;
    std::vector<QUrl> handedOn;
    // The fake handler's answer; the send reacts to it, so a test flips it to reach both branches.
    bool clientAccepts = true;
};

TEST_F(FeedbackFormTest, MailtoAddressesEncodeEveryPart)
{
    struct Case {
        QStringList recipients;
        QString subject;
        QString body;
        QByteArray expected;
    };
    // The expected strings fix the encoding rules. Spaces become %20, and any style of line break
    // becomes %0D%0A. The characters %, &, ?, = and # are escaped in the body, and non-ASCII text
    // becomes UTF-8 bytes. A comma or ? inside an address is escaped, blank recipients are
    // dropped, and an empty subject or body is left out of the query.
    const Case cases[] = {
        {{"support@example.com"}, "Question", "Hello there",
         "mailto:support@example.com?subject=Question&body=Hello%20there"},
        {{"a@example.org", "b+tag@example.org"}, "Bug Report", "Line 1\nLine 2",
         "mailto:a@example.org,b+tag@example.org?subject=Bug%20Report&body=Line%201%0D%0ALine%202"},
        {{"support@example.com"}, "Other", "50% & more?=#", // delimiters of the address itself
         "mailto:support@example.com?subject=Other&body=50%25%20%26%20more%3F%3D%23"},
        {{"support@example.com"}, "Request", "B\u00e8ta \u266a", "mailto:support@example.com?subject=Request&body=B%C3%A8ta%20%E2%99%AA"},
        {{"odd,name?@example.com"}, QString(), QString(), "mailto:odd%2Cname%3F@example.com"},
        {{"support@example.com", "  "}, QString(), "a\r\nb\rc", "mailto:support@example.com?body=a%0D%0Ab%0D%0Ac"},
        {{}, "Hi", QString(), "mailto:?subject=Hi"},
    };
    for (const Case &c : cases) {
        const QUrl url = FeedbackForm::mailtoUrl(c.recipients, c.subject, c.body);
        EXPECT_TRUE(url.isValid()) << c.expected.toStdString();
        EXPECT_EQ(url.toEncoded().toStdString(), c.expected.toStdString());
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    }
}

TEST_F(FeedbackFormTest, TopicsDefaultToTheFormsOwnListWithAShownNameEach)
{
    const FeedbackForm form;
    EXPECT_EQ(form.topics(), FeedbackForm::defaultTopics());
    EXPECT_EQ(form.localizedTopics().size(), form.topics().size());
    EXPECT_FALSE(form.topics().isEmpty());
    // Two topics with one shown name: the first shows "Eh" and the second falls back to its own
    // text "B", so there is still one shown name per topic.
    const FeedbackForm shorter({QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("Eh")});
    EXPECT_EQ(shorter.localizedTopics(), (QStringList{QStringLiteral("Eh"), QStringLiteral("B")}));
}

TEST_F(FeedbackFormTest, SendHandsTheComposedMailOnAndLeavesTheForm)
{
    ui::ViewController settings;
    ui::NavigationController navigation(&settings);
    ui::Window window;
    window.setRootViewController(&navigation);
    window.makeKeyAndVisible();
    auto form = std::make_unique<FeedbackForm>();
    FeedbackForm *shown = form.get();
    form->setToRecipients({QStringLiteral("support@melodrift.example")});
    navigation.pushViewController(std::move(form), false);

    auto *picker = shown->view()->findChild<QComboBox *>();
    auto *field = shown->view()->findChild<QPlainTextEdit *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(picker->count(), shown->localizedTopics().size());
    // Index 2 needs at least three topics, which the default list is expected to have; the combo
    // box drives selectedTopicIndex.
    picker->setCurrentIndex(2);
    field->setPlainText(QStringLiteral("The list jumps.\nTwice."));
    EXPECT_EQ(shown->selectedTopicIndex(), 2);

    clientAccepts = false; // no mail client: the form stays as it was, and says so
    ui::DialogHook::instance().clear();
    shown->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_EQ(handedOn.size(), 1u);
    EXPECT_EQ(navigation.topViewController(), shown);
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Cannot Send Mail");
    EXPECT_TRUE(alert->message.contains("support@melodrift.example")) << alert->message.toStdString();
    // Dismissing the alert through its first button must succeed before the second attempt is
    // made.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));

    clientAccepts = true;
    shown->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_EQ(handedOn.size(), 2u);
    // The subject is the topic at index 2 from topics(), not its shown name, percent-encoded; the
    // message's newline becomes %0D%0A.
    EXPECT_EQ(handedOn[1].toEncoded().toStdString(),
              "mailto:support@melodrift.example?subject=" + QUrl::toPercentEncoding(shown->topics()[2]).toStdString() +
                  "&body=The%20list%20jumps.%0D%0ATwice.");
    // Once the client accepts, the form leaves the stack, putting the settings controller back on
    // top.
    EXPECT_EQ(navigation.topViewController(), &settings);
}

TEST_F(FeedbackFormTest, SettingsMadeBeforeTheViewLoadsShowInIt)
{
    FeedbackForm form;
    form.setSelectedTopicIndex(1);
    // 99 is out of range, and the check below shows that the earlier valid index 1 is kept.
    form.setSelectedTopicIndex(99); // no such topic: ignored
    form.setMessage(QStringLiteral("Hello"));
    // view() loads the view here for the first time, and the values set beforehand are expected to
    // appear in its widgets.
    EXPECT_EQ(form.view()->findChild<QComboBox *>()->currentIndex(), 1);
    EXPECT_EQ(form.view()->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(form.message(), QStringLiteral("Hello"));
}

} // namespace
