#pragma once
// Panels the screens are laid out with: a panel with a caption bar, a panel with a picture
// behind its children, and an edit panel that lines captions and editors up in columns.
#include "corepack_global.h"

#include <QFrame>
#include <QPixmap>

class QLabel;
class QGridLayout;

// A framed panel with a caption bar across its top; put the content into body().
class COREPACK_EXPORT TCaptionPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TCaptionPanel(const QString &caption = {}, QWidget *parent = nullptr);
    QString caption() const;
    void setCaption(const QString &caption);
    void setCaptionColor(const QColor &background, const QColor &text = {});
    QWidget *body() const { return m_body; }
    QLabel *captionLabel() const { return m_caption; }

private:
    QLabel *m_caption;
    QWidget *m_body;
};

// A panel that paints a picture behind its children.
class COREPACK_EXPORT TImagePanel : public QFrame {
    Q_OBJECT
public:
    enum class Mode { Stretch, Fit, Center, Tile };
    explicit TImagePanel(QWidget *parent = nullptr);
    void setImage(const QPixmap &image);
    bool loadImage(const QString &path); // false when the file is not a picture
    QPixmap image() const { return m_image; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    Mode m_mode = Mode::Stretch;
};

// Caption/editor pairs in a grid, `pairsPerRow` pairs side by side; captions right-aligned
// and bound to their editors (a click or the accelerator focuses the editor).
class COREPACK_EXPORT TEditPanel : public QFrame {
    Q_OBJECT
public:
    explicit TEditPanel(int pairsPerRow = 1, QWidget *parent = nullptr);
    // Adds a pair in the next free place; `span` pairs wide (the editor takes the room).
    QLabel *addRow(const QString &caption, QWidget *editor, int span = 1);
    // Starts a new line even if the current one has room left.
    void newLine();
    QGridLayout *grid() const { return m_grid; }
    // The editor added with that caption, or null.
    QWidget *editorFor(const QString &caption) const;

private:
    QGridLayout *m_grid;
    int m_pairs;
    int m_row = 0;
    int m_pair = 0;
    QList<QPair<QString, QWidget *>> m_editors;
};
