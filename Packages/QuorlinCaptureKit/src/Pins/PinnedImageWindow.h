#pragma once

#include <QuorlinCaptureKit/Pins/PinnedImageWindowLabels.h>

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QFileDialog;
class QMenu;
class QToolButton;

// A captured image floating over the desktop in a frameless window of its own, on every
// workspace, at the level it is given: moved by dragging the image, resized from its edges, the
// image aspect-fitted inside with transparent margins and rounded corners. A round close button
// sits in the top-left corner; a right click offers Copy Image, Save..., Extract Text and Close;
// Escape closes. Closing hides the window and calls `onClose`; the owner then lets it go.
class PinnedImageWindow : public QWidget {
    Q_OBJECT
public:
    // Runs a save dialog (modally through the modal router) and reports its result
    // (QDialog::Accepted or Rejected) once.
    using SavePanelPresenter = std::function<void(QFileDialog& panel, std::function<void(int result)> completion)>;

    static constexpr int cornerRadius = 8;
    // Within this distance of an edge a press resizes the window instead of moving it.
    static constexpr int resizeMargin = 6;

    PinnedImageWindow(const QUrl& url, const QImage& image, int windowLevel, const PinnedImageWindowLabels& labels,
        SavePanelPresenter savePanelPresenter, QWidget* parent = nullptr);
    ~PinnedImageWindow() override;

    std::function<void()> onClose;
    // Shows a short message (a failed save).
    std::function<void(const QString&)> showToast;
    // Reads the text of the file; the answer comes later on the GUI thread (the text service by
    // default).
    std::function<void(const QUrl&, std::function<void(std::optional<QString>)>)> recognizeText;
    // Puts text on the clipboard (the text service's by default).
    std::function<void(const QString&)> copyText;

    QUrl url() const { return url_; }
    QImage image() const { return image_; }
    const PinnedImageWindowLabels& labels() const { return labels_; }

    // Shows the window in front and gives it the keyboard.
    void showWindow();

    // The commands (also behind the menu, the close button and Escape).
    void copyImageToClipboard();
    void saveAsCopy();
    void runOCR();
    void closeWindow();

    // The menu a right click opens (the caller owns it).
    QMenu* makeContextMenu();
    QToolButton* closeButton() const { return closeButton_; }
    // Where the image is drawn: aspect-fitted and centred in the window.
    QRect imageRect() const;

    // The window's first size for an image of this size (points): the longer side at most 600,
    // never enlarged, at least 120 × 90.
    static QSize initialSize(const QSizeF& imageSize);
    // Writes the pinned file as a PNG at `target`, whole or not at all: a PNG's bytes unchanged,
    // any other image converted. False with the reason when that fails.
    static bool writeCopy(const QString& source, const QString& target, QString* error = nullptr);
    // The proposed name of a copy: the file's own name, with ".png" for other kinds of image.
    static QString proposedName(const QUrl& url);
    static QString saveFailedMessage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& point) const;
    void updateMask();

    QUrl url_;
    QImage image_;
    PinnedImageWindowLabels labels_;
    SavePanelPresenter savePanelPresenter_;
    QToolButton* closeButton_ = nullptr;
    bool translucent_ = false;
    // Where the left button went down (window coordinates) and the edges under it: the window
    // manager's move or resize starts once the pointer really moves, so a plain click leaves no
    // move under way that would eat the next Escape.
    std::optional<QPoint> pressPoint_;
    Qt::Edges pressEdges_;
};
