/*
 * A feedback page that turns a chosen topic and a typed message into a mailto address and opens
 * it. The recipients, topic index and message are kept in members before the view exists, and
 * viewDidLoad copies them into the widgets it builds. After that, the widgets' signals keep the
 * members in step, so message and composedMailUrl give the same answer before and after loading.
 * send opens the address, then emits sent and leaves the page, but only when opening succeeded.
 */
#include "services/FeedbackForm.h"

#include "services/UrlOpener.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/KeyboardFocus.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

#include <QComboBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace services {

namespace {

// Characters left unescaped in recipient addresses, so "@" and the others stay literal instead of
// becoming %40 and the like.
const QByteArray addressCharacters = "@!$'()*+;=";

// Every "\r\n", lone "\r" and lone "\n" becomes "\r\n" before percent-encoding. So "a\nb" becomes
// "a%0D%0Ab", and a space becomes "%20". Collapsing "\r\n" first keeps it from turning into two
// line breaks.
QByteArray encoded(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(lines);
}

const char *styleSheet()
{
    return "QComboBox, QPlainTextEdit { background: white; border: 1px solid rgb(200, 199, 204);"
           " border-radius: 6px; padding: 6px; font-size: 16px; color: black; }";
}

} // namespace

FeedbackForm::FeedbackForm(QObject *parent) : FeedbackForm(defaultTopics(), defaultLocalizedTopics(), parent) {}

FeedbackForm::FeedbackForm(const QStringList &topics, const QStringList &localizedTopics, QObject *parent)
    : ui::ViewController(parent), topics_(topics), localizedTopics_(localizedTopics)
{
    // A shown name for every topic: the topic itself where no localised name was given.
    while (localizedTopics_.size() < topics_.size())
        localizedTopics_.append(topics_.at(localizedTopics_.size()));
    // Extra shown names are cut off: 4 topics with 5 names keep the first 4. With only 2 names,
    // the loop above adds the third and fourth topics as their own names.
    localizedTopics_ = localizedTopics_.mid(0, topics_.size());
    setTitle(tr("Feedback"));
    auto *sendItem = new ui::BarButtonItem(tr("Send"), ui::BarButtonItem::Style::Done, this);
    sendItem->setAction(this, [this] { send(); });
    navigationItem()->setRightBarButtonItem(sendItem);
}

FeedbackForm::~FeedbackForm() = default;

QStringList FeedbackForm::defaultTopics()
{
    return {QStringLiteral("Question"), QStringLiteral("Request"), QStringLiteral("Bug Report"),
            QStringLiteral("Other")};
}

QStringList FeedbackForm::defaultLocalizedTopics()
{
    return {tr("Question"), tr("Request"), tr("Bug Report"), tr("Other")};
}

QUrl FeedbackForm::mailtoUrl(const QStringList &recipients, const QString &subject, const QString &body)
{
    QByteArrayList addresses;
    for (const QString &recipient : recipients)
        if (!recipient.trimmed().isEmpty())
            addresses << QUrl::toPercentEncoding(recipient.trimmed(), addressCharacters);
    // Blank and whitespace-only recipients are skipped and the rest joined by ",". With no
    // recipients, the address starts with a bare "mailto:".
    QByteArray address = "mailto:" + addresses.join(',');
    QByteArrayList fields;
    // Empty fields are left out, and "?" appears only when there is a subject or a body. Subject
    // "Bug Report" with body "Hi" to a@b gives "mailto:a@b?subject=Bug%20Report&body=Hi".
    if (!subject.isEmpty())
        fields << "subject=" + encoded(subject);
    if (!body.isEmpty())
        fields << "body=" + encoded(body);
    if (!fields.isEmpty())
        address += '?' + fields.join('&');
    // The bytes are already encoded, so strict mode takes them as given rather than escaping them
    // again.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

void FeedbackForm::setToRecipients(const QStringList &recipients)
{
    recipients_ = recipients;
    // Before viewDidLoad there is no label yet; viewDidLoad calls this again to show the stored
    // list.
    if (recipientsLabel_)
        recipientsLabel_->setText(tr("To: %1").arg(recipients_.join(QStringLiteral(", "))));
}

int FeedbackForm::selectedTopicIndex() const
{
    return selectedTopic_;
}

void FeedbackForm::setSelectedTopicIndex(int index)
{
    // An out-of-range index is ignored and the previous choice kept.
    if (index < 0 || index >= topics_.size())
        return;
    selectedTopic_ = index;
    if (topicPicker_)
        topicPicker_->setCurrentIndex(index);
}

QString FeedbackForm::message() const
{
    // Once the view is loaded, the text field holds the current text; before that, the stored text
    // is returned.
    return messageField_ ? messageField_->toPlainText() : message_;
}

void FeedbackForm::setMessage(const QString &message)
{
    message_ = message;
    if (messageField_)
        messageField_->setPlainText(message);
}

QUrl FeedbackForm::composedMailUrl() const
{
    // The subject is the untranslated topic, not its shown name. topics_.value gives empty text
    // for an out-of-range index, which leaves the subject out.
    return mailtoUrl(recipients_, topics_.value(selectedTopic_), message());
}

bool FeedbackForm::send()
{
    // If the address cannot be opened, send returns false without emitting sent or leaving the
    // page.
    if (!UrlOpener::openUrlOrAlert(composedMailUrl()))
        return false;
    emit sent();
    // The page pops itself only while it is the top of its navigation stack, so it never pops a
    // different page.
    if (ui::NavigationController *navigation = navigationController();
        navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
    return true;
}

void FeedbackForm::viewDidLoad()
{
    QWidget *form = view();
    form->setObjectName(QStringLiteral("FeedbackForm"));
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, QColor(239, 239, 244));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    form->setStyleSheet(QString::fromLatin1(styleSheet()));

    const auto caption = [form](const QString &text) {
        auto *label = new ui::Label(text.toUpper(), form);
        label->setFont(ui::Font::systemFont(13));
        label->setTextColor(QColor(109, 109, 114));
        return label;
    };
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(15, 20, 15, 15);
    layout->setSpacing(6);

    recipientsLabel_ = new ui::Label(form);
    recipientsLabel_->setFont(ui::Font::systemFont(15));
    recipientsLabel_->setTextColor(QColor(60, 60, 64));
    // Now that the label exists, this shows recipients that were set earlier.
    setToRecipients(recipients_);
    layout->addWidget(recipientsLabel_);
    layout->addSpacing(8);

    layout->addWidget(caption(tr("Topic")));
    topicPicker_ = new QComboBox(form);
    topicPicker_->addItems(localizedTopics_);
    // Shows the index chosen before the view loaded.
    topicPicker_->setCurrentIndex(selectedTopic_);
    connect(topicPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared combo box reports -1; ignoring it keeps selectedTopic_ a valid index.
        if (index >= 0)
            selectedTopic_ = index;
    });
    layout->addWidget(topicPicker_);
    layout->addSpacing(8);

    layout->addWidget(caption(tr("Message")));
    messageField_ = new QPlainTextEdit(form);
    messageField_->setPlaceholderText(tr("Tell us what you think"));
    // Filled before textChanged is connected, so loading the stored text emits no messageChanged.
    messageField_->setPlainText(message_);
    // A tab in a mail's text is rarely wanted; Tab goes on to the next control, as in a dialog.
    messageField_->setTabChangesFocus(true);
    connect(messageField_, &QPlainTextEdit::textChanged, this, [this] {
        message_ = messageField_->toPlainText();
        emit messageChanged(message_);
    });
    layout->addWidget(messageField_, 1);
}

void FeedbackForm::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The first typed letters go into the message, not to the page's back key.
    if (messageField_ && !ui::keyboardFocus::isInside(view()->window()->focusWidget(), *view())) {
        messageField_->setFocus(Qt::OtherFocusReason);
        messageField_->moveCursor(QTextCursor::End);
    }
}

} // namespace services
