#pragma once

#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

class QComboBox;
class QPlainTextEdit;

namespace ui {
class Label;
}

namespace services {

// The feedback form: a topic picker and a message field. Send composes a complete mailto: message
// (recipients, the topic as subject, the message as body) and hands it to the desktop's mail
// client through the URL opener; once handed on, the form leaves its navigation controller.
// It opens with the keyboard in the message, where Tab moves on to the next control. Whoever
// opens forms keeps the draft of one left unsent (messageChanged, sent) to give to the next.
class FeedbackForm : public ui::ViewController {
    Q_OBJECT

public:
    explicit FeedbackForm(QObject *parent = nullptr);
    // Topics are what the subject says; localised topics are what the picker shows, one for each.
    FeedbackForm(const QStringList &topics, const QStringList &localizedTopics, QObject *parent = nullptr);
    ~FeedbackForm() override;

    static QStringList defaultTopics();
    static QStringList defaultLocalizedTopics();
    // A mailto: address with every part percent-encoded; line breaks in the body become CR LF.
    static QUrl mailtoUrl(const QStringList &recipients, const QString &subject, const QString &body);

    QStringList toRecipients() const { return recipients_; }
    void setToRecipients(const QStringList &recipients);
    QStringList topics() const { return topics_; }
    QStringList localizedTopics() const { return localizedTopics_; }
    int selectedTopicIndex() const;
    void setSelectedTopicIndex(int index);
    QString message() const;
    void setMessage(const QString &message);

    // The message Send would hand on now.
    QUrl composedMailUrl() const;
    // Answers whether the mail client took the message.
    bool send();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

signals:
    // The message as typed so far.
    void messageChanged(const QString &message);
    // The mail client took the message.
    void sent();

private:
    QStringList topics_;
    QStringList localizedTopics_;
    QStringList recipients_;
    int selectedTopic_ = 0;
    QString message_;
    QPointer<QComboBox> topicPicker_;
    QPointer<QPlainTextEdit> messageField_;
    QPointer<ui::Label> recipientsLabel_;
};

} // namespace services
