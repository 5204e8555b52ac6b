/*
 * Runs the picture-picking flow. present() opens a file dialog, and the chosen file is decoded on
 * a background queue. pictureLoaded then runs on the main thread and either reports failure,
 * reports the original picture twice, or opens a square crop dialog whose acceptance reports the
 * original and the crop. Both dialogs delete themselves on close and are held through QPointer
 * members, so each member reads null once its dialog is gone.
 */
#include "ui/ImagePickerController.h"

#include "foundation/Dispatch.h"
#include "ui/SquareCropDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace ui {

ImagePickerController::ImagePickerController(QWidget *parent)
    : QObject(parent)
    , parent_(parent)
{
}

ImagePickerController::~ImagePickerController()
{
    delete fileDialog_;
    delete cropDialog_;
}

QFileDialog *ImagePickerController::fileDialog() const
{
    return fileDialog_;
}

SquareCropDialog *ImagePickerController::cropDialog() const
{
    return cropDialog_;
}

QString ImagePickerController::directory() const
{
    if (!directory_.isEmpty())
        return directory_;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

QStringList ImagePickerController::nameFilters()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return {tr("Images (%1)").arg(patterns.join(QLatin1Char(' '))), tr("All files (*)")};
}

void ImagePickerController::present()
{
    // Only one flow runs at a time: a call while either dialog still exists does nothing.
    if (fileDialog_ || cropDialog_)
        return;
    fileDialog_ = new QFileDialog(parent_ ? parent_->window() : nullptr, tr("Choose a picture"), directory());
    fileDialog_->setAttribute(Qt::WA_DeleteOnClose);
    fileDialog_->setFileMode(QFileDialog::ExistingFile);
    fileDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog_->setNameFilters(nameFilters());
    connect(fileDialog_, &QFileDialog::fileSelected, this, &ImagePickerController::fileChosen);
    connect(fileDialog_, &QDialog::rejected, this, &ImagePickerController::didCancel);
    fileDialog_->open();
}

void ImagePickerController::fileChosen(const QString &path)
{
    // Decoding a large picture takes a while: it happens off the main thread.
    QPointer<ImagePickerController> self(this);
    // The guarded pointer lets the decode outlive the controller; the result is dropped on the
    // main thread if the controller was deleted meanwhile.
    foundation::Dispatch::toBackground([self, path] {
        QImageReader reader(path);
        // Applies the file's orientation metadata, so a rotated photo comes out upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        foundation::Dispatch::toMain([self, path, image] {
            if (self)
                self->pictureLoaded(path, image);
        });
    });
}

void ImagePickerController::pictureLoaded(const QString &path, const QImage &image)
{
    if (image.isNull()) {
        emit didFail(path);
        return;
    }
    if (!allowsEditing_) {
        emit didFinishPickingMedia(image, image);
        return;
    }
    cropDialog_ = new SquareCropDialog(image, parent_ ? parent_->window() : nullptr);
    cropDialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The connection's context is this controller, so the lambda is dropped if the controller is
    // deleted first.
    connect(cropDialog_, &QDialog::accepted, this, [this, image] {
        emit didFinishPickingMedia(image, cropDialog_->croppedImage());
    });
    connect(cropDialog_, &QDialog::rejected, this, &ImagePickerController::didCancel);
    cropDialog_->open();
}

} // namespace ui
