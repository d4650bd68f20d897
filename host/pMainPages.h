#pragma once
// The six pages of the main window: boards of picture buttons under a title strip. Every
// button carries its command code in the dynamic property "Tag", where the rights check finds
// it; a click reports the code to the main window, which opens the form.
#include <QList>
#include <QString>
#include <QWidget>

class QFont;
class QToolButton;

class QPixmap;
class QSize;

// The captions' typeface of the main window, at a size in pixels.
QFont SongFont(int pixelSize, bool bold = false);
// A picture of the resources drawn sharp at `size` (aspect kept) on a screen of this pixel ratio.
QPixmap SvgPixmap(const QString &path, const QSize &size, qreal devicePixelRatio);

struct PageButton {
    QString caption;
    int code = 0; // 0: the lock screen, which has no code
    QString icon; // base name of the picture under :/main/btn/
};
using PageRow = QList<PageButton>;

// The buttons of page `page` (0 business .. 5 system) as the command catalogue places them.
QList<PageRow> CatalogPage(int page);

// Common frame of the pages: title strip, picture borders, tiled background, bottom strip.
class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    TBaseFrame(const QString &title, const QList<PageRow> &rows, bool yellowHover, QWidget *parent);

    QString title() const { return m_title; }
    QList<QToolButton *> buttons() const { return m_buttons; }
    // The button with this caption, or null.
    QToolButton *button(const QString &caption) const;

    static constexpr int TitleHeight = 43;
    static constexpr int BottomHeight = 20;
    static constexpr int BorderWidth = 10;
    static constexpr int Margin = 20;

signals:
    void commandClicked(int code);
    void lockClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitButtons();

    QString m_title;
    QList<QToolButton *> m_buttons;
    int m_widestRow = 1;
    int m_rowCount = 1;
    int m_iconSize = 0;
};

class TTransFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TTransFrame(QWidget *parent = nullptr);
};

class TStorageMngFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TStorageMngFrame(QWidget *parent = nullptr);
};

class TStatisticsFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TStatisticsFrame(QWidget *parent = nullptr);
};

class TMemberFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TMemberFrame(QWidget *parent = nullptr);
};

class TDailyFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TDailyFrame(QWidget *parent = nullptr);
};

class TSysConfFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TSysConfFrame(QWidget *parent = nullptr);
};
