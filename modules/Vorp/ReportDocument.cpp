#include "ReportDocument.h"

#include <velkora/db/Decimal.h>
#include <velkora/db/Query.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <optional>

namespace vorp {

namespace {

// The print library is unloaded after each print, and Qt's font cache outlives it: a family
// name whose characters lay in the library's memory (QStringLiteral) would be read from unmapped
// memory at the next font look-up. Texts handed to Qt are built at run time for that reason.
const char* const kFontFamily = "DejaVu Sans";
const QString kNoRows = QStringLiteral("Nessun dato da stampare");
const QString kTotalCaption = QStringLiteral("Totale");
// Rows measured between two calls of the progress.
constexpr int kProgressStep = 200;

using velkora::db::Decimal;

bool isDecimal(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

bool isNumber(const QVariant& v)
{
    if (isDecimal(v))
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFraction(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// An exact amount in the Italian way: "." between thousands, "," before the decimals, every
// decimal of the scale ("-1.234,5000"). The units are 128-bit so that a total of many 64-bit
// amounts still fits.
QString italianAmount(__int128 units, int scale)
{
    const bool negative = units < 0;
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(units) : static_cast<unsigned __int128>(units);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= scale)
        digits.prepend(QString(scale - digits.size() + 1, QLatin1Char('0')));
    QString whole = digits.left(digits.size() - scale);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (scale > 0)
        out += QLatin1Char(',') + digits.right(scale);
    return out;
}

// Reads an amount printed as text, in the Italian way ("1.234,50": "." between thousands, ","
// before the decimals) or plain ("1234.5", as the db layer writes numbers as text).
std::optional<Decimal> amountFromText(const QString& text)
{
    QString plain = text.trimmed();
    if (plain.contains(QLatin1Char(',')))
        plain.remove(QLatin1Char('.'));
    return Decimal::fromString(plain);
}

QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment | Qt::AlignTop);
    // Long words (codes, e-mail addresses) are broken too rather than running into the next
    // column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A text's own line breaks, whichever system wrote them, as the line separator that text
// layout breaks at (a plain line feed would be drawn as a space and its lines lost).
QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// A caption laid out in width without breaking a word: words wrap between them, and a word
// wider than the column is shortened with an ellipsis. The lines are joined by line separators.
QString captionLines(const QString& caption, const QFont& font, QPaintDevice* device, double width)
{
    const QFontMetricsF metrics(font, device);
    QStringList lines;
    QString line;
    for (const QString& word : caption.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString fitted =
            metrics.horizontalAdvance(word) <= width ? word : metrics.elidedText(word, Qt::ElideRight, width);
        const QString longer = line.isEmpty() ? fitted : line + QLatin1Char(' ') + fitted;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = fitted;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QChar::LineSeparator);
}

// The height the text takes when wrapped into width, in the painter's device units.
double wrappedHeight(const QFont& font, QPaintDevice* device, double width, const QString& text)
{
    const QFontMetricsF metrics(font, device);
    if (text.isEmpty())
        return metrics.height();
    QTextLayout layout(withLineBreaks(text), font, device);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines) * metrics.lineSpacing();
}

QFont font(double points, bool bold)
{
    QFont f(QString::fromLatin1(kFontFamily));
    f.setPointSizeF(points);
    f.setBold(bold);
    // Latin text needs no shaping; without it no ligature glyph ("ff" as one sign) goes into the
    // PDF, so "Caffè" is found by a search in the file and copied as its letters.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace

// Everything measured on the device before drawing: column positions, the height of every row
// and which rows go on which page.
struct ReportDocument::Geometry
{
    double width = 0;
    double height = 0;
    double point = 1; // one typographic point in device units
    double pad = 0;
    std::vector<double> x;
    std::vector<double> w;
    double headerH = 0;
    double captionH = 0;
    double footerH = 0;
    double totalH = 0;
    bool cancelled = false;
    std::vector<double> rowH;
    // The captions as laid out in their columns.
    std::vector<QString> captions;
    // Rows [first, end) of each page; the totals go on the last page.
    std::vector<std::pair<int, int>> pages;
    int rows = 0; // as measured
};

ReportDocument::ReportDocument(const ReportTable& table, ReportLayout layout, ReportHeader header,
                               const Progress& progress)
    : m_table(table)
    , m_layout(std::move(layout))
    , m_header(std::move(header))
    , m_bodyFont(font(8.5, false))
    , m_boldFont(font(8.5, true))
    , m_titleFont(font(14, true))
{
    // A column is numeric when every value it holds is a number (and it holds at least one).
    // The totals are added up in the same walk over the rows.
    const std::size_t count = m_layout.columns.size();
    std::vector<bool> anyNumber(count, false);
    std::vector<bool> allNumbers(count, true);
    std::vector<Sum> sums(count);
    int walked = 0;
    m_cancelled = !m_table.forEachRow([&](const std::vector<QVariant>& row) {
        if (progress && ++walked % kProgressStep == 0 && !progress(walked, m_table.rowCount()))
            return false;
        for (std::size_t c = 0; c < count; ++c) {
            const QVariant& v = row.at(static_cast<std::size_t>(m_layout.columns[c].source));
            if (v.isNull())
                continue;
            const bool n = isNumber(v);
            anyNumber[c] = anyNumber[c] || n;
            allNumbers[c] = allNumbers[c] && n;
            if (m_layout.columns[c].total)
                sums[c].add(v);
        }
        return true;
    });
    for (std::size_t c = 0; c < count; ++c) {
        m_numeric.push_back((anyNumber[c] && allNumbers[c]) || m_layout.columns[c].numeric);
        m_totals.push_back(m_layout.columns[c].total ? totalOf(sums[c], static_cast<int>(c)) : QString());
    }
}

QString ReportDocument::formatNumber(const QVariant& value, int column) const
{
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    // An amount of a NUMERIC or DECIMAL column is printed with its column's decimals, exactly.
    const ReportLayout::Column& c = m_layout.columns.at(static_cast<std::size_t>(column));
    if (isDecimal(value)) {
        Decimal d = value.value<Decimal>();
        // A column the window shows with more decimals gets them; none is ever dropped.
        if (c.numeric && c.decimals > d.scale()) {
            if (const std::optional<Decimal> wider = d.rescaled(c.decimals))
                d = *wider;
        }
        return italianAmount(d.units(), d.scale());
    }
    if (isFraction(value))
        return italian.toString(value.toDouble(), 'f', c.decimals);
    // Whole numbers are printed as they are: codes must not get thousands separators; in a
    // column the window shows with decimals they are amounts.
    if (c.numeric && c.decimals > 0)
        return formatNumber(QVariant::fromValue(Decimal(value.toLongLong(), 0)), column);
    return QString::number(value.toLongLong());
}

QString ReportDocument::cellText(int row, int column) const
{
    return cellText(m_table.rows.at(static_cast<std::size_t>(row)), column);
}

QString ReportDocument::cellText(const std::vector<QVariant>& row, int column) const
{
    const ReportLayout::Column& c = m_layout.columns.at(static_cast<std::size_t>(column));
    const QVariant& v = row.at(static_cast<std::size_t>(c.source));
    if (v.isNull())
        return QString();
    if (isNumber(v))
        return formatNumber(v, column);
    const QString text = velkora::db::valueToText(v);
    // The rows of a search come as the window shows them, as text: an amount of a number column
    // is printed as the amount it is.
    if (c.numeric) {
        const std::optional<Decimal> amount = amountFromText(text);
        // A whole number of a column without decimals is a code: printed as it is.
        if (amount && (amount->scale() > 0 || c.decimals > 0))
            return formatNumber(QVariant::fromValue(*amount), column);
    }
    return text;
}

QString ReportDocument::totalText(int column) const
{
    return m_totals.at(static_cast<std::size_t>(column));
}

void ReportDocument::Sum::add(const QVariant& v)
{
    auto addExact = [this](const Decimal& d) {
        if (d.scale() > scale) {
            for (int s = scale; s < d.scale(); ++s)
                units *= 10;
            scale = d.scale();
        }
        __int128 more = d.units();
        for (int s = d.scale(); s < scale; ++s)
            more *= 10;
        units += more;
    };
    if (isFraction(v)) {
        floating = true;
        sum += v.toDouble();
    } else if (isDecimal(v)) {
        amounts = true;
        addExact(v.value<Decimal>());
    } else if (isNumber(v)) {
        addExact(Decimal(v.toLongLong(), 0));
    } else if (const std::optional<Decimal> d = amountFromText(velkora::db::valueToText(v))) {
        // Text that reads as a number (a total over a text column of amounts) counts too.
        amounts = amounts || d->scale() > 0;
        addExact(*d);
    }
}

QString ReportDocument::totalOf(const Sum& total, int column) const
{
    if (total.floating) {
        // A column mixing floating-point values with others prints as the floating-point one.
        double exact = static_cast<double>(total.units);
        for (int s = 0; s < total.scale; ++s)
            exact /= 10.0;
        return formatNumber(QVariant(total.sum + exact), column);
    }
    if (total.amounts)
        return italianAmount(total.units, total.scale);
    return italianAmount(total.units, 0).remove(QLatin1Char('.'));
}

QPageLayout ReportDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void ReportDocument::preparePage(QPagedPaintDevice& device) const
{
    device.setPageLayout(pageLayout());
}

std::vector<double> ReportDocument::columnWidths(QPainter& painter, double width, double pad, int passes) const
{
    QPaintDevice* device = painter.device();
    const QFontMetricsF bold(m_boldFont, device);
    const QFontMetricsF body(m_bodyFont, device);
    const std::size_t count = m_layout.columns.size();
    // What a column needs not to break: the longest word of its caption, and every number it
    // holds on one line.
    std::vector<double> least(count, 0);
    if (std::any_of(m_numeric.begin(), m_numeric.end(), [](bool n) { return n; })) {
        // A walk the progress cannot measure: told at the start, it keeps the window painting
        // and Annulla answering.
        int walked = 0;
        m_table.forEachRow([&](const std::vector<QVariant>& row) {
            if (++walked % kProgressStep == 0 && !advance(0, passes * std::max(1, m_table.rowCount())))
                return false;
            for (std::size_t c = 0; c < count; ++c) {
                if (m_numeric[c])
                    least[c] = std::max(least[c], body.horizontalAdvance(cellText(row, static_cast<int>(c))));
            }
            return true;
        });
    }
    for (std::size_t c = 0; c < count; ++c) {
        for (const QString& word : m_layout.columns[c].caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            least[c] = std::max(least[c], bold.horizontalAdvance(word));
        if (m_numeric[c])
            least[c] = std::max(least[c], bold.horizontalAdvance(totalText(static_cast<int>(c))));
        least[c] += 2 * pad + 1;
    }
    // The page in the layout's shares; a column that would get less than it needs gets what it
    // needs, and the others share the rest. When the page cannot give every column its need, the
    // shares alone count (captions are then shortened with an ellipsis).
    std::vector<bool> fixed(count, false);
    std::vector<double> w(count, 0);
    const double needed = std::accumulate(least.begin(), least.end(), 0.0);
    for (bool changed = true; changed;) {
        changed = false;
        double room = width;
        double shares = 0;
        for (std::size_t c = 0; c < count; ++c) {
            if (fixed[c])
                room -= least[c];
            else
                shares += m_layout.columns[c].width;
        }
        for (std::size_t c = 0; c < count; ++c) {
            if (fixed[c]) {
                w[c] = least[c];
                continue;
            }
            w[c] = shares > 0 ? room * m_layout.columns[c].width / shares : 0;
            if (needed <= width && w[c] < least[c]) {
                fixed[c] = true;
                changed = true;
            }
        }
    }
    return w;
}

ReportDocument::Geometry ReportDocument::measure(QPainter& painter, int passes) const
{
    QPaintDevice* device = painter.device();
    Geometry g;
    g.width = device->width();
    g.height = device->height();
    g.point = device->logicalDpiY() / 72.0;
    g.pad = 3 * g.point;

    g.w = columnWidths(painter, g.width, g.pad, passes);
    if (m_cancelled) {
        g.cancelled = true;
        return g;
    }
    double left = 0;
    for (const double w : g.w) {
        g.x.push_back(left);
        left += w;
    }

    const QFontMetricsF body(m_bodyFont, device);
    g.headerH = QFontMetricsF(m_titleFont, device).height() + body.height() + 8 * g.point;
    g.footerH = body.height() + 4 * g.point;
    auto rowHeight = [&](const QFont& f, auto text) {
        double h = 0;
        for (std::size_t c = 0; c < g.w.size(); ++c)
            h = std::max(h, wrappedHeight(f, device, std::max(1.0, g.w[c] - 2 * g.pad), text(static_cast<int>(c))));
        return h + 2 * g.pad;
    };
    for (std::size_t c = 0; c < g.w.size(); ++c)
        g.captions.push_back(captionLines(m_layout.columns.at(c).caption, m_boldFont, device,
                                          std::max(1.0, g.w[c] - 2 * g.pad)));
    g.captionH = rowHeight(m_boldFont, [&](int c) { return g.captions.at(static_cast<std::size_t>(c)); });
    const bool anyTotal = std::any_of(m_layout.columns.begin(), m_layout.columns.end(),
                                      [](const ReportLayout::Column& c) { return c.total; });
    g.totalH = anyTotal ? rowHeight(m_boldFont, [&](int c) { return totalText(c); }) : 0;

    const double room = g.height - g.headerH - g.captionH - g.footerH;
    int first = 0;
    double used = 0;
    const int expected = std::max(1, m_table.rowCount());
    int r = 0;
    const bool whole = m_table.forEachRow([&](const std::vector<QVariant>& row) {
        // Measuring is half the work; painting the pages the other half.
        if (r % kProgressStep == 0 && r > 0 && !advance(r, passes * std::max(expected, r)))
            return false;
        const double h = rowHeight(m_bodyFont, [&](int c) { return cellText(row, c); });
        g.rowH.push_back(h);
        // A row taller than a whole page is cut at the page's foot rather than looping.
        if (used + h > room && r > first) {
            g.pages.emplace_back(first, r);
            first = r;
            used = 0;
        }
        used += h;
        ++r;
        return true;
    });
    if (!whole) {
        g.cancelled = true;
        return g;
    }
    const int count = r;
    g.rows = count;
    if (count == 0)
        used = body.lineSpacing() + 2 * g.pad;
    g.pages.emplace_back(first, count);
    if (used + g.totalH > room && count > 0)
        g.pages.emplace_back(count, count);
    return g;
}

void ReportDocument::paintPage(QPainter& painter, const Geometry& g, int page, int pages,
                               const std::vector<std::vector<QVariant>>& rows) const
{
    const QPen line(Qt::black, 0.6 * g.point);
    const QPen thin(QColor(170, 170, 170), 0.3 * g.point);

    // Header: title and date on the first line, company below, a rule under them.
    painter.setFont(m_titleFont);
    const double titleH = QFontMetricsF(m_titleFont, painter.device()).height();
    painter.drawText(QRectF(0, 0, g.width * 0.75, titleH), Qt::AlignLeft | Qt::AlignVCenter, m_header.title);
    painter.setFont(m_bodyFont);
    painter.drawText(QRectF(g.width * 0.75, 0, g.width * 0.25, titleH), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Data: ") + m_header.date.toString(QStringLiteral("dd/MM/yyyy")));
    const double bodyH = QFontMetricsF(m_bodyFont, painter.device()).height();
    painter.drawText(QRectF(0, titleH, g.width, bodyH), Qt::AlignLeft | Qt::AlignVCenter, m_header.company);
    painter.setPen(line);
    double y = g.headerH - 3 * g.point;
    painter.drawLine(QPointF(0, y), QPointF(g.width, y));
    y = g.headerH;

    auto drawRow = [&](double top, double h, auto text, bool wrap = true) {
        for (std::size_t c = 0; c < g.w.size(); ++c) {
            const Qt::Alignment a = m_numeric[c] ? Qt::AlignRight : Qt::AlignLeft;
            QTextOption option = wrapping(a);
            // Captions come laid out already, never broken inside a word.
            if (!wrap)
                option.setWrapMode(QTextOption::NoWrap);
            painter.drawText(QRectF(g.x[c] + g.pad, top + g.pad, std::max(1.0, g.w[c] - 2 * g.pad), h - 2 * g.pad),
                             withLineBreaks(text(static_cast<int>(c))), option);
        }
    };

    // Captions on a grey band.
    painter.fillRect(QRectF(0, y, g.width, g.captionH), QColor(225, 225, 225));
    painter.setPen(Qt::black);
    painter.setFont(m_boldFont);
    drawRow(y, g.captionH, [&](int c) { return g.captions.at(static_cast<std::size_t>(c)); }, false);
    y += g.captionH;
    painter.setPen(line);
    painter.drawLine(QPointF(0, y), QPointF(g.width, y));

    const int first = g.pages.at(static_cast<std::size_t>(page)).first;
    painter.setFont(m_bodyFont);
    if (g.rows == 0) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y + g.pad, g.width, bodyH), Qt::AlignLeft, kNoRows);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double h = g.rowH.at(static_cast<std::size_t>(first) + i);
        painter.setPen(Qt::black);
        drawRow(y, h, [&](int c) { return cellText(rows[i], c); });
        y += h;
        painter.setPen(thin);
        painter.drawLine(QPointF(0, y), QPointF(g.width, y));
    }

    if (page == pages - 1 && g.totalH > 0) {
        painter.setPen(line);
        painter.drawLine(QPointF(0, y), QPointF(g.width, y));
        painter.setPen(Qt::black);
        painter.setFont(m_boldFont);
        drawRow(y, g.totalH, [&](int c) {
            // The word "Totale" in the first column, unless that column has a total itself.
            if (c == 0 && !m_layout.columns.front().total)
                return kTotalCaption;
            return totalText(c);
        });
    }

    painter.setPen(Qt::black);
    painter.setFont(m_bodyFont);
    painter.drawText(QRectF(0, g.height - bodyH, g.width, bodyH), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(pages));
}

bool ReportDocument::advance(int done, int total) const
{
    if (m_progress && !m_progress(done, total))
        m_cancelled = true;
    return !m_cancelled;
}

int ReportDocument::print(QPagedPaintDevice& device) const
{
    m_cancelled = false;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const Geometry g = measure(painter, 2);
    if (g.cancelled) {
        painter.end();
        return 0;
    }
    const int pages = static_cast<int>(g.pages.size());
    const int rows = g.rows;
    // The rows are walked once more, a page's rows held at a time, each page painted once its
    // rows are there. Rows that came since they were measured have no place and are left out.
    std::vector<std::vector<QVariant>> onPage;
    int p = 0;
    int r = 0;
    auto paint = [&] {
        if (p > 0)
            device.newPage();
        paintPage(painter, g, p, pages, onPage);
        onPage.clear();
        const bool goOn = advance(rows + g.pages[static_cast<std::size_t>(p)].second, 2 * std::max(1, rows));
        ++p;
        return goOn;
    };
    bool stopped = !m_table.forEachRow([&](const std::vector<QVariant>& row) {
        if (r >= rows)
            return true;
        onPage.push_back(row);
        ++r;
        // A page full, and the page of the totals alone after it when there is one.
        while (p < pages && r >= g.pages[static_cast<std::size_t>(p)].second
               && (p + 1 < pages || r >= rows)) {
            if (!paint())
                return false;
            if (r < rows)
                break;
        }
        return true;
    });
    // The pages not painted yet: a list with no rows, or fewer rows than measured.
    while (!stopped && p < pages)
        stopped = !paint();
    painter.end();
    return stopped ? 0 : pages;
}

int ReportDocument::paginate()
{
    m_cancelled = false;
    m_paged.reset();
    // Measured on a PDF writer as writePdf() measures; what it writes goes nowhere.
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter writer(&nowhere);
    writer.setResolution(kResolution);
    preparePage(writer);
    QPainter painter;
    if (!painter.begin(&writer))
        return 0;
    Geometry g = measure(painter, 1);
    painter.end();
    if (g.cancelled)
        return 0;
    m_paged = std::make_shared<const Geometry>(std::move(g));
    return pageCount();
}

int ReportDocument::pageCount() const
{
    return m_paged ? static_cast<int>(m_paged->pages.size()) : 0;
}

bool ReportDocument::drawPage(QPainter& painter, int page) const
{
    m_cancelled = false;
    if (!m_paged || page < 0 || page >= pageCount())
        return false;
    const Geometry& g = *m_paged;
    const auto [first, end] = g.pages.at(static_cast<std::size_t>(page));
    // The page's rows; the rows before them are walked over, the progress told of them.
    std::vector<std::vector<QVariant>> rows;
    int r = 0;
    if (end > first) {
        m_table.forEachRow([&](const std::vector<QVariant>& row) {
            if (r >= first)
                rows.push_back(row);
            else if (r % kProgressStep == 0 && r > 0 && !advance(r, first))
                return false;
            return ++r < end;
        });
    }
    if (m_cancelled)
        return false;
    paintPage(painter, g, page, pageCount(), rows);
    return true;
}

QImage ReportDocument::renderPage(int page, int width) const
{
    m_cancelled = false;
    if (!m_paged || page < 0 || page >= pageCount() || width <= 0)
        return QImage();
    // The image has the resolution of the layout, so that its fonts measure as they measured
    // there, and the painter scales the sheet down to the image's width.
    const QPageLayout sheet = pageLayout();
    const QRect full = sheet.fullRectPixels(kResolution);
    const QRect inside = sheet.paintRectPixels(kResolution);
    const double scale = static_cast<double>(width) / full.width();
    QImage image(width, std::max(1, qRound(full.height() * scale)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kResolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(inside.topLeft());
    const bool drawn = drawPage(painter, page);
    painter.end();
    return drawn ? image : QImage();
}

bool ReportDocument::writePdf(const QString& path, int* pages) const
{
    // The report is written beside the file under a name of its own and takes the file's name
    // only when complete: a print cancelled or failed leaves the file as it was.
    const QFileInfo target(path);
    QTemporaryFile partial(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (pages)
        *pages = 0;
    if (!partial.open())
        return false;
    partial.close();
    int n = 0;
    {
        QPdfWriter writer(partial.fileName());
        writer.setCreator(QStringLiteral("Vorp"));
        writer.setTitle(m_header.title);
        // Fine enough for text and rules; higher resolutions only make the file slower to write.
        writer.setResolution(kResolution);
        preparePage(writer);
        n = print(writer);
    }
    if (pages)
        *pages = n;
    if (n <= 0)
        return false;
    // A new file gets the usual permissions, a replaced one keeps its own.
    partial.setPermissions(QFile::exists(path) ? QFile::permissions(path)
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                     | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return false;
    partial.setAutoRemove(false);
    return true;
}

} // namespace vorp
