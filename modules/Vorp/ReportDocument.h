#pragma once

#include "ReportLayout.h"
#include "ReportTable.h"

#include <QDate>
#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;

namespace vorp {

// The texts at the head of every page.
struct ReportHeader
{
    QString title;
    QString company;
    QDate date;
};

// A dataset laid out as a printed report: on every page the title, the company and the date,
// the column captions, and the page number "Pagina N di M" at the foot; the rows below with
// their text wrapped inside the column and numbers right-aligned; the totals of the columns that
// ask for them after the last row. The same drawing serves the preview, a printer and a PDF file:
// anything that is a paged paint device.
class ReportDocument
{
public:
    // The resolution of a PDF file of the report, dots an inch; paginate() lays the pages out at
    // it, and a printer printing the pages the preview shows prints at it too.
    static constexpr int kResolution = 300;

    // Told now and then how much of the work is done of all; false stops it.
    using Progress = std::function<bool(int done, int total)>;

    // Walks the rows once (which columns hold numbers, their totals), telling `progress` of it
    // when given (the total is 0 while the number of rows is not known yet); stopped by it, the
    // document is cancelled() and prints nothing.
    ReportDocument(const ReportTable& table, ReportLayout layout, ReportHeader header,
                   const Progress& progress = {});

    // Sets the page size, orientation and margins of the report on the device. Call it before
    // print() (the preview does it before it shows the pages).
    void preparePage(QPagedPaintDevice& device) const;
    // Draws every page on the device; returns the number of pages.
    int print(QPagedPaintDevice& device) const;
    // Writes the report into a PDF file, replacing it whole. False, with the file as it was, when
    // it cannot be written or the progress cancelled it; the number of pages goes to pages when
    // given.
    bool writePdf(const QString& path, int* pages = nullptr) const;

    // Lays the report out for pages drawn one at a time (the preview), as writePdf() lays it out:
    // which rows go on each page and the height of each row are kept, the rows themselves are
    // not. The number of pages; 0 when the progress cancelled it.
    int paginate();
    // The pages of the last paginate(); 0 before it.
    int pageCount() const;
    // The paper of the report with its margins.
    QPageLayout pageLayout() const;
    // Page `page` (from 0) of the report as paginate() laid it out, the whole sheet with its
    // margins, `width` pixels wide. Its rows are read again, the rows before them walked over
    // without being held. A null image when the progress cancelled it. DbError from the engine.
    QImage renderPage(int page, int width) const;
    // Draws page `page` as renderPage() does, on a painter whose device has the resolution
    // kResolution, the origin at the top left corner inside the margins. False when the
    // progress cancelled it.
    bool drawPage(QPainter& painter, int page) const;

    // The progress of the work of print() (measuring the rows, then painting the pages): when
    // it answers false, print() returns 0 and cancelled() is true.
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    bool cancelled() const { return m_cancelled; }

    // The text of a cell of a table whose rows are held as the report prints it, and whether
    // its column holds numbers.
    QString cellText(int row, int column) const;
    bool numeric(int column) const { return m_numeric.at(static_cast<std::size_t>(column)); }
    // The total of a column as printed; empty for a column without a total.
    QString totalText(int column) const;
    const ReportLayout& layout() const { return m_layout; }

private:
    struct Geometry;
    // `passes`: how many walks over the rows the whole work takes, for the progress.
    Geometry measure(QPainter& painter, int passes) const;
    // The width of each column on a page `width` wide.
    std::vector<double> columnWidths(QPainter& painter, double width, double pad, int passes) const;
    // The page's rows are given: the table's rows are walked in order, not held.
    void paintPage(QPainter& painter, const Geometry& g, int page, int pages,
                   const std::vector<std::vector<QVariant>>& rows) const;
    QString cellText(const std::vector<QVariant>& row, int column) const;
    // A column's total as it is added up: whole numbers and amounts exactly, in units of the
    // finest scale met; only floating-point values (DOUBLE PRECISION) as such.
    struct Sum
    {
        __int128 units = 0;
        int scale = 0;
        bool amounts = false;
        bool floating = false;
        double sum = 0;
        void add(const QVariant& value);
    };
    QString totalOf(const Sum& total, int column) const;
    QString formatNumber(const QVariant& value, int column) const;
    bool advance(int done, int total) const;

    const ReportTable& m_table;
    ReportLayout m_layout;
    ReportHeader m_header;
    std::vector<bool> m_numeric;
    QFont m_bodyFont;
    QFont m_boldFont;
    QFont m_titleFont;
    Progress m_progress;
    mutable bool m_cancelled = false;
    // The totals of the columns as printed (empty for a column without one).
    std::vector<QString> m_totals;
    // The layout of paginate(), kept for renderPage().
    std::shared_ptr<const Geometry> m_paged;
};

} // namespace vorp
