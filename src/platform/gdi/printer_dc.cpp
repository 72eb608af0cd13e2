/*
 * Carries a print job from a device context to a PDF file or a CUPS queue. PrintSpooler keeps one
 * Job per printer DC and checks that StartDoc, StartPage, EndPage and EndDoc come in order before
 * it calls the Job's driver. Both drivers here write through a PdfWriter, which reaches cairo by
 * the function table of the separately loaded module. The PDF driver renames its file once it is
 * complete, while the CUPS driver submits a temporary file and deletes it. A document cut short by
 * AbortDoc, DeleteDC or the spooler's destructor is discarded through abort_doc.
 */
#include "platform/gdi/printer_dc.h"

#include "platform/gdi/gdi.h"
#include "platform/host/automation.h"
#include "platform/kernel/codepage.h"

#include "platform/gdi/print_backend/print_backend.h"
#include "platform/host/runtime_module.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zorv {

namespace {

constexpr int sp_error = -1;

std::string upper(std::string_view s)
{
    std::string out(s);
    // toupper is undefined for negative values, hence the step through unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string json_text(std::string_view s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The printing back end's module, loaded with the first document; null (said once on standard
// error) when it is missing.
const PrintBackend* print_backend()
{
    // The static runs the loader once; a failure is kept as well, so later documents fail without
    // another attempt.
    static const PrintBackend* backend = [] () -> const PrintBackend* {
        std::string error;
        void* module = open_runtime_module("libzorvprint.so", error);
        using Interface = int (*)();
        using Table = const PrintBackend* (*)();
        auto interface = reinterpret_cast<Interface>(runtime_module_entry(module, "zorv_print_backend_interface"));
        auto table = reinterpret_cast<Table>(runtime_module_entry(module, "zorv_print_backend"));
        // The revision is compared before table() is called, because a table of another revision
        // could have a different layout.
        if (module && (!interface || !table || interface() != print_backend_interface))
            error = "libzorvprint.so belongs to another version of the runtime";
        else if (module)
            return table();
        std::fprintf(stderr, "zorvrun: no printing: %s\n", error.c_str());
        return nullptr;
    }();
    return backend;
}

// A PDF file of pages, each one picture of the page bitmap at the printer's resolution.
class PdfWriter {
public:
    // An unfinished document leaves no partial file behind; after finish() m_pdf is null and this
    // does nothing.
    ~PdfWriter() { abort(); }
    bool open(const std::string& path)
    {
        abort();
        m_backend = print_backend();
        if (!m_backend)
            return false;
        // The starting size is 2480 * 72 / 300 = 595.2 by 841.92 points; the module sets it again
        // for each page.
        m_pdf = m_backend->pdf_open(path.c_str(), points(printer_page_width_px, printer_dpi),
            points(printer_page_height_px, printer_dpi));
        if (!m_pdf)
            return false;
        m_path = path;
        return true;
    }
    bool add_page(const Bitmap& page, int dpi)
    {
        // A dpi of 0 must stop here, since the module divides by it.
        if (!m_pdf || page.width() <= 0 || page.height() <= 0 || dpi <= 0)
            return false;
        // A PDF page is white where nothing is drawn: only the part with ink goes in, as one
        // picture at the printer's resolution.
        const Rect ink = ink_of(page);
        return m_backend->pdf_add_page(m_pdf, page.pixels().data(), page.width(), page.height(), dpi,
            ink.left, ink.top, ink.right, ink.bottom);
    }
    // Writes what is left; false when any write failed.
    bool finish()
    {
        if (!m_pdf)
            return false;
        const bool ok = m_backend->pdf_finish(m_pdf);
        // pdf_finish frees the document even when it fails, so the pointer is dropped either way;
        // otherwise abort() would free it twice.
        m_pdf = nullptr;
        return ok;
    }
    void abort()
    {
        if (!m_pdf)
            return;
        // Closed first and removed second, because closing can still write to the file.
        m_backend->pdf_discard(m_pdf);
        m_pdf = nullptr;
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

private:
    static double points(int dots, int dpi) { return dots * 72.0 / dpi; }
    // The smallest rectangle that holds every pixel that is not white.
    static Rect ink_of(const Bitmap& page)
    {
        // The box starts inside out, so the first row with ink sets all four sides. On a blank
        // page bottom stays 0 and a default Rect is returned.
        int top = page.height(), bottom = 0, left = page.width(), right = 0;
        for (int y = 0; y < page.height(); ++y) {
            const std::uint32_t* row = page.row(y);
            int first = 0;
            // The mask leaves the unused top byte out of the comparison with white.
            while (first < page.width() && (row[first] & 0xFFFFFF) == 0xFFFFFF)
                ++first;
            if (first == page.width())
                continue;
            int last = page.width() - 1;
            // Needs no lower bound: the scan from the left has already found ink in this row.
            while ((row[last] & 0xFFFFFF) == 0xFFFFFF)
                --last;
            top = std::min(top, y);
            // Right and bottom are exclusive: ink in columns 10 to 19 of row 5 alone gives left
            // 10, top 5, right 20, bottom 6.
            bottom = y + 1;
            left = std::min(left, first);
            right = std::max(right, last + 1);
        }
        return bottom > top ? Rect{left, top, right, bottom} : Rect{};
    }
    const PrintBackend* m_backend = nullptr;
    void* m_pdf = nullptr;
    std::string m_path;
};

// A document name as a host file name: Windows-1252 to UTF-8, without path separators.
std::string file_stem(std::string_view document)
{
    std::string stem;
    // Works on UTF-8 bytes; those of a non-ASCII character are all 0x80 or more, so they are never
    // replaced. "Brief 3/4" becomes "Brief 3_4".
    for (char c : ansi_to_utf8(document))
        stem += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    // An empty title would otherwise yield a file called just ".pdf".
    if (stem.empty() || stem == "." || stem == "..")
        stem = "Dokument";
    return stem;
}

// Writes each document under its final name plus ".part" and renames it in end_doc, so a file with
// the plain name is a finished one.
class PdfDriver final : public PrinterDriver {
public:
    explicit PdfDriver(std::string folder)
        : m_folder(std::move(folder))
    {
    }
    bool start_doc(std::string_view name) override
    {
        std::error_code ec;
        // Made absolute because output_file() promises an absolute path to the page log.
        std::filesystem::path folder = std::filesystem::absolute(m_folder.empty() ? "." : m_folder, ec);
        // The folder must exist already; it is not created here.
        if (ec || !std::filesystem::is_directory(folder, ec))
            return false;
        // A document never replaces an earlier one: the next free name is taken.
        const std::string stem = file_stem(name);
        // For the stem "Brief" the names tried are Brief.pdf, Brief-2.pdf, Brief-3.pdf and so on.
        for (int n = 1; n < 10000; ++n) {
            std::filesystem::path p = folder / (n == 1 ? stem + ".pdf" : stem + "-" + std::to_string(n) + ".pdf");
            if (!std::filesystem::exists(p, ec)) {
                m_file = p.lexically_normal().string();
                break;
            }
        }
        return !m_file.empty() && m_pdf.open(m_file + ".part");
    }
    bool end_page(const Bitmap& page, int dpi) override { return m_pdf.add_page(page, dpi); }
    bool end_doc() override
    {
        if (!m_pdf.finish())
            return false;
        std::error_code ec;
        // Both names lie in the same folder, so this is a plain rename with no copying.
        std::filesystem::rename(m_file + ".part", m_file, ec);
        return !ec;
    }
    void abort_doc() override { m_pdf.abort(); }
    // Gives the final name even while the pages still go to the ".part" file.
    std::string output_file() const override { return m_file; }

private:
    std::string m_folder;
    std::string m_file;
    PdfWriter m_pdf;
};

// Spools the document to a temporary PDF, which exists only until the queue has taken or refused
// it.
class CupsDriver final : public PrinterDriver {
public:
    explicit CupsDriver(std::string queue)
        : m_queue(std::move(queue))
    {
    }
    ~CupsDriver() override { remove_spool(); }
    bool start_doc(std::string_view name) override
    {
        remove_spool();
        m_title = ansi_to_utf8(name);
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "zorvrun-print-XXXXXX.pdf").string();
        if (ec)
            return false;
        // The 4 is the length of the ".pdf" suffix. mkstemps fills in the X's in place and creates
        // the file, which reserves the name.
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0)
            return false;
        // Only the name is needed; the PDF writer opens the path itself.
        close(fd);
        m_spool = pattern;
        return m_pdf.open(m_spool);
    }
    bool end_page(const Bitmap& page, int dpi) override { return m_pdf.add_page(page, dpi); }
    bool end_doc() override
    {
        bool sent = false;
        // The file has to be complete on disk before CUPS reads it, so a failed finish sends
        // nothing.
        if (m_pdf.finish()) {
            char error[512] = "";
            // print_backend() cannot be null here: finish() succeeds only on a document opened
            // through it.
            const int job = print_backend()->cups_print_file(m_queue.c_str(), m_spool.c_str(), m_title.c_str(),
                error, sizeof error);
            sent = job > 0;
            if (!sent)
                std::fprintf(stderr, "zorvrun: CUPS queue %s refused the document: %s\n", m_queue.c_str(), error);
        }
        remove_spool();
        return sent;
    }
    void abort_doc() override
    {
        m_pdf.abort();
        // Covers the case where no PDF was open and abort() therefore removed nothing.
        remove_spool();
    }
    std::string output_file() const override { return m_spool; }

private:
    void remove_spool()
    {
        if (m_spool.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove(m_spool, ignored);
    }
    std::string m_queue;
    std::string m_title;
    std::string m_spool;
    PdfWriter m_pdf;
};

} // namespace

std::unique_ptr<PrinterDriver> make_pdf_driver(std::string folder)
{
    return std::make_unique<PdfDriver>(std::move(folder));
}

std::unique_ptr<PrinterDriver> make_cups_driver(std::string queue)
{
    return std::make_unique<CupsDriver>(std::move(queue));
}

PrintSpooler::PrintSpooler(Gdi& gdi, Automation& automation, std::string printer_dir)
    : m_gdi(gdi)
    , m_automation(automation)
    , m_printer_dir(std::move(printer_dir))
{
    // The factory runs later, in CreateDC, and reads m_printer_dir through this; the spooler
    // cannot be copied, so the pointer holds for its lifetime.
    add_driver("PDF", [this](std::string_view, std::string_view) { return make_pdf_driver(m_printer_dir); });
    // The device name is the queue.
    add_driver("CUPS", [](std::string_view device, std::string_view) {
        // A null driver makes CreateDC return 0.
        return device.empty() ? nullptr : make_cups_driver(std::string(device));
    });
}

PrintSpooler::~PrintSpooler()
{
    for (auto& [dc, job] : m_jobs)
        if (job.in_document)
            job.driver->abort_doc();
}

void PrintSpooler::add_driver(std::string name, PrinterDriverFactory factory)
{
    // Keys are stored in upper case, and CreateDC folds its argument the same way.
    m_drivers[upper(name)] = std::move(factory);
}

// The pointer stays valid while other DCs come and go, since map nodes do not move; only DeleteDC
// on this DC ends it.
PrintSpooler::Job* PrintSpooler::job_of(std::uint16_t dc)
{
    auto it = m_jobs.find(dc);
    return it == m_jobs.end() ? nullptr : &it->second;
}

std::uint16_t PrintSpooler::CreateDC(std::string_view driver, std::string_view device, std::string_view port)
{
    auto it = m_drivers.find(upper(driver));
    if (it == m_drivers.end())
        return 0;
    // The driver is made before the DC, so a refusal leaves no DC to clean up.
    std::unique_ptr<PrinterDriver> d = it->second(device, port);
    if (!d)
        return 0;
    const std::uint16_t dc = m_gdi.create_printer_dc(printer_page_width_px, printer_page_height_px, printer_dpi);
    if (!dc)
        return 0;
    m_jobs[dc].driver = std::move(d);
    return dc;
}

int PrintSpooler::StartDoc(std::uint16_t dc, std::string_view document_name)
{
    Job* job = job_of(dc);
    // The state is tested first, so a driver never gets start_doc while its document is open. A
    // refusal changes nothing in the Job, and the caller may try again.
    if (!job || job->in_document || !job->driver->start_doc(document_name))
        return sp_error;
    job->document = std::string(document_name);
    job->in_document = true;
    job->pages = 0;
    return 1;
}

int PrintSpooler::StartPage(std::uint16_t dc)
{
    Job* job = job_of(dc);
    if (!job || !job->in_document || job->in_page)
        return sp_error;
    // One bitmap serves every page of the DC; without this fill the previous page's drawing would
    // show through.
    if (Bitmap* page = m_gdi.printer_page(dc))
        page->fill(page->bounds(), 0xFFFFFF);
    job->in_page = true;
    return 1;
}

int PrintSpooler::EndPage(std::uint16_t dc)
{
    Job* job = job_of(dc);
    if (!job || !job->in_page)
        return sp_error;
    // Cleared before the driver is asked, so after a refused page the document is still open and
    // can go on or end. Such a page is neither counted nor logged.
    job->in_page = false;
    const Bitmap* page = m_gdi.printer_page(dc);
    // The horizontal resolution stands for both axes.
    if (!page || !job->driver->end_page(*page, m_gdi.GetDeviceCaps(dc, caps::logpixelsx)))
        return sp_error;
    ++job->pages;
    // Logged only once the printer has taken the page.
    m_automation.log("{\"event\":\"page\",\"document\":" + json_text(ansi_to_utf8(job->document))
        + ",\"file\":" + json_text(job->driver->output_file()) + ",\"page\":" + std::to_string(job->pages) + "}");
    return 1;
}

int PrintSpooler::EndDoc(std::uint16_t dc)
{
    Job* job = job_of(dc);
    // An open page blocks the end of the document: EndPage or AbortDoc must come first.
    if (!job || !job->in_document || job->in_page)
        return sp_error;
    // The document counts as over even if the driver fails, so StartDoc is accepted again.
    job->in_document = false;
    return job->driver->end_doc() ? 1 : sp_error;
}

int PrintSpooler::AbortDoc(std::uint16_t dc)
{
    Job* job = job_of(dc);
    if (!job || !job->in_document)
        return sp_error;
    job->driver->abort_doc();
    // Unlike EndDoc, this is allowed in the middle of a page, so both flags are reset.
    job->in_document = job->in_page = false;
    return 1;
}

bool PrintSpooler::DeleteDC(std::uint16_t dc)
{
    Job* job = job_of(dc);
    if (!job)
        return false;
    if (job->in_document)
        job->driver->abort_doc();
    // Destroys the driver and leaves job dangling, which is why the abort comes before it.
    m_jobs.erase(dc);
    return m_gdi.DeleteDC(dc);
}

} // namespace zorv
