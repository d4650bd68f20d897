#include "pMainPages.h"

#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

QFont SongFont(int pixelSize, bool bold)
{
    // "宋体" rarely exists on this desktop; the main window maps it to an installed CJK face.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QPixmap SvgPixmap(const QString &path, const QSize &size, qreal devicePixelRatio)
{
    return QIcon(path).pixmap(size, devicePixelRatio);
}

namespace {

QIcon buttonIcon(const char *name)
{
    return QIcon(QStringLiteral(":/main/btn/%1.svg").arg(QLatin1String(name)));
}

// Caption colour on hover: white on the pages' dark hover plate, yellow where the caption
// itself is the highlight.
QString buttonStyle(bool yellowHover)
{
    return QStringLiteral(
               "QToolButton { border: 1px solid transparent; border-radius: 10px; color: #1d2f4a;"
               " padding: 6px 4px 4px 4px; background: transparent; }"
               "QToolButton:hover { background: rgba(22, 61, 112, 215); border-color: #0f2c52; color: %1; }"
               "QToolButton:pressed { background: rgba(12, 38, 74, 235); }"
               "QToolButton:disabled { color: #8d97a5; }"
               "QToolButton:focus { border: 1px dotted #1f5fae; }")
        .arg(yellowHover ? QStringLiteral("#ffe033") : QStringLiteral("#ffffff"));
}

} // namespace

TBaseFrame::TBaseFrame(const QString &title, const QList<PageRow> &rows, bool yellowHover, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // the buttons follow the page's size, never the other way round
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(BorderWidth + Margin, TitleHeight + 22, BorderWidth + Margin, BottomHeight + 16);
    outer->setSpacing(18);
    const QString style = buttonStyle(yellowHover);
    for (const PageRow &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(14);
        for (const PageButton &b : row) {
            auto *btn = new QToolButton(this);
            btn->setText(QString::fromUtf16(b.caption));
            btn->setIcon(buttonIcon(b.icon));
            btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            btn->setAutoRaise(true);
            btn->setCursor(Qt::PointingHandCursor);
            btn->setStyleSheet(style);
            btn->setProperty("Tag", b.code);
            btn->setObjectName(QStringLiteral("btn%1").arg(b.code ? QString::number(b.code) : QStringLiteral("Lock")));
            const int code = b.code;
            if (code == 0)
                connect(btn, &QToolButton::clicked, this, &TBaseFrame::lockClicked);
            else
                connect(btn, &QToolButton::clicked, this, [this, code] { emit commandClicked(code); });
            line->addWidget(btn);
            m_buttons << btn;
        }
        line->addStretch(1);
        outer->addLayout(line);
        m_widestRow = std::max(m_widestRow, int(row.size()));
    }
    m_rowCount = std::max(1, int(rows.size()));
    outer->addStretch(1);
    fitButtons();
}

QToolButton *TBaseFrame::button(const QString &caption) const
{
    for (QToolButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The pictures grow with the page, so the board stays readable from a small laptop screen to
// a large monitor: 48 pixels at the minimum window size, up to 128.
void TBaseFrame::fitButtons()
{
    const int w = width() - 2 * (BorderWidth + Margin);
    const int h = height() - TitleHeight - BottomHeight - 38;
    const int byWidth = (w - 14 * (m_widestRow - 1)) / m_widestRow * 10 / 19;
    const int byHeight = (h - 18 * (m_rowCount - 1)) / m_rowCount * 10 / 19;
    int icon = std::clamp(std::min(byWidth, byHeight), 48, 128);
    // long captions widen their buttons: shrink the pictures until the widest row fits
    QFont font;
    int bw = 0;
    int bh = 0;
    for (;; icon -= 4) {
        font = SongFont(std::clamp(icon / 4, 14, 26));
        const QFontMetrics fm(font);
        int textWidth = 0;
        for (QToolButton *b : m_buttons)
            textWidth = std::max(textWidth, fm.horizontalAdvance(b->text()));
        bw = std::max(icon * 19 / 10, textWidth + 16);
        bh = icon + fm.height() + 22;
        if (icon <= 48 || m_widestRow * bw + 14 * (m_widestRow - 1) <= w)
            break;
    }
    if (icon == m_iconSize && !m_buttons.isEmpty() && m_buttons.first()->width() == bw)
        return;
    m_iconSize = icon;
    for (QToolButton *b : m_buttons) {
        b->setFont(font);
        b->setIconSize(QSize(icon, icon));
        b->setFixedSize(bw, bh);
    }
}

void TBaseFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitButtons();
}

void TBaseFrame::paintEvent(QPaintEvent *)
{
    static const QPixmap tile(QStringLiteral(":/main/frame/tile.svg"));
    static const QPixmap titleBar(QStringLiteral(":/main/frame/title.svg"));
    static const QPixmap border(QStringLiteral(":/main/frame/border.svg"));
    static const QPixmap bottom(QStringLiteral(":/main/frame/bottom.svg"));
    QPainter p(this);
    const QRect r = rect();
    p.drawTiledPixmap(r, tile);
    p.drawPixmap(QRect(0, 0, r.width(), TitleHeight), titleBar);
    p.drawPixmap(QRect(0, TitleHeight, BorderWidth, r.height() - TitleHeight - BottomHeight), border);
    p.save();
    // the right border is the left one mirrored, so light falls the same way on both
    p.translate(r.width(), 0);
    p.scale(-1, 1);
    p.drawPixmap(QRect(0, TitleHeight, BorderWidth, r.height() - TitleHeight - BottomHeight), border);
    p.restore();
    p.drawPixmap(QRect(0, r.height() - BottomHeight, r.width(), BottomHeight), bottom);

    // the title's mark: a gold and a pale bar
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xb5, 0x1e));
    p.drawRoundedRect(QRectF(BorderWidth + 8, 12, 6, 17), 2, 2);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(BorderWidth + 17, 12, 6, 17), 2, 2);

    p.setFont(SongFont(16, true));
    const QRect textRect(BorderWidth + 38, 0, r.width() - 2 * BorderWidth - 38, TitleHeight);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(textRect.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

TTransFrame::TTransFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("业务处理"),
                 {{{u"前台POS销售", 206, "pos"},
                   {u"销售单查询", 209, "sale-query"},
                   {u"采购进货", 201, "purchase"},
                   {u"采购退货", 202, "purchase-return"},
                   {u"采购单查询", 203, "purchase-query"},
                   {u"销售收款", 210, "receive"},
                   {u"采购付款", 204, "pay"}},
                  {{u"其它支出", 213, "expense"},
                   {u"其它收入", 212, "income"},
                   {u"其它收支查询", 214, "io-query"},
                   {u"预付货款", 215, "prepay"},
                   {u"预付货款查询", 216, "prepay-query"}}},
                 false, parent)
{
}

TStorageMngFrame::TStorageMngFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("库存管理"),
                 {{{u"库存盘点", 301, "stocktake"},
                   {u"其它库存变动", 303, "stock-change"},
                   {u"库存预警", 309, "stock-warning"},
                   {u"当前库存统计", 310, "stock-current"}},
                  {{u"库存盘点查询", 305, "stocktake-query"},
                   {u"其它库存变动查询", 307, "stock-change-query"},
                   {u"拆分与组装", 304, "split-assemble"}}},
                 false, parent)
{
}

TStatisticsFrame::TStatisticsFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("查询统计"),
                 {{{u"商品采购统计", 401, "stat-purchase"},
                   {u"供货商采购汇总", 403, "stat-supplier"},
                   {u"会员消费汇总", 406, "stat-member"},
                   {u"会员充值明细", 516, "member-fill-list"}},
                  {{u"商品销售统计", 404, "stat-sale"},
                   {u"单品库存变动查询", 411, "goods-track"},
                   {u"商品采购明细", 402, "list-purchase"},
                   {u"商品销售明细", 405, "list-sale"}},
                  {{u"综合营业统计", 409, "stat-business"},
                   {u"员工销售统计", 408, "stat-staff"},
                   {u"收款方式统计", 410, "stat-paymode"},
                   {u"当前库存统计", 310, "stat-stock"}}},
                 true, parent)
{
}

TMemberFrame::TMemberFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("会员管理"),
                 {{{u"添加会员", 508, "member-add"},
                   {u"会员级别设置", 503, "member-level"},
                   {u"会员类别设置", 502, "member-category"},
                   {u"会员充值", 511, "member-fill"}},
                  {{u"会员换卡", 512, "member-card-change"},
                   {u"会员状态维护", 504, "member-state"},
                   {u"会员资料管理", 501, "member-manage"},
                   {u"卡间转账", 513, "member-transfer"}},
                  {{u"积分兑换", 505, "points-exchange"},
                   {u"积分兑换查询", 506, "points-query"},
                   {u"积分调整", 507, "points-adjust"},
                   {u"充值优惠设置", 515, "fill-bonus"},
                   {u"批量制卡", 519, "member-batch"}}},
                 true, parent)
{
}

TDailyFrame::TDailyFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("基础资料"),
                 {{{u"商品资料管理", 102, "goods"},
                   {u"商品类别设置", 101, "goods-category"},
                   {u"供货商资料管理", 105, "supplier"},
                   {u"库存变动类型设置", 107, "change-type"}},
                  {{u"打印商品条码", 103, "barcode"},
                   {u"收付款方式设置", 106, "paymode"},
                   {u"其它收支类型设置", 109, "io-type"},
                   {u"员工资料管理", 104, "staff"}}},
                 false, parent)
{
}

TSysConfFrame::TSysConfFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("系统设置"),
                 {{{u"系统设置", 601, "settings"},
                   {u"操作员管理", 602, "operators"},
                   {u"系统日志", 603, "syslog"},
                   {u"单位信息设置", 609, "company"}},
                  {{u"促销管理", 607, "promotion"},
                   {u"密码修改", 61, "password"},
                   {u"系统锁定", 0, "lock"},
                   {u"数据库清理", 604, "db-clean"}}},
                 false, parent)
{
}
