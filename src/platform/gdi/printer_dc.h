#pragma once
// Printer device contexts and the printer drivers behind them. CreateDC makes a DC over a
// white page bitmap at the printer's resolution; drawing on it is drawing on the page. The
// driver takes each finished page at EndPage and the finished document at EndDoc:
//   PDF   each document becomes one PDF file in the printer folder (written through cairo);
//   CUPS  the document is written as a PDF and sent to the CUPS queue the device names.
// Every page a printer took is logged as {"event":"page","document":…,"file":…,"page":N}.

#include "platform/gdi/bitmap.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zorv {

class Gdi;
class Automation;

// The page every printer of the platform has: A4 at 300 dots per inch.
inline constexpr int printer_dpi = 300;
inline constexpr int printer_page_width_px = 2480;
inline constexpr int printer_page_height_px = 3508;

// What a driver does with a document. Each step returns false when the printer refuses it.
class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    virtual bool start_doc(std::string_view name) = 0;
    virtual bool end_page(const Bitmap& page, int dpi) = 0;
    virtual bool end_doc() = 0;
    // Throws the document away (a job that did not end).
    virtual void abort_doc() = 0;
    // Where the document goes, as the page log names it (an absolute path).
    virtual std::string output_file() const = 0;
};

// Makes the driver for CreateDC(driver, device, port); null for a driver that does not exist.
using PrinterDriverFactory = std::function<std::unique_ptr<PrinterDriver>(
    std::string_view device, std::string_view port)>;

class PrintSpooler {
public:
    // `printer_dir`: where the PDF printer writes (empty: the current directory).
    PrintSpooler(Gdi& gdi, Automation& automation, std::string printer_dir);
    ~PrintSpooler();
    PrintSpooler(const PrintSpooler&) = delete;
    PrintSpooler& operator=(const PrintSpooler&) = delete;

    // Adds (or replaces) a driver by its name, compared without regard to case.
    void add_driver(std::string name, PrinterDriverFactory factory);

    // 0 when the driver does not exist.
    std::uint16_t CreateDC(std::string_view driver, std::string_view device, std::string_view port);
    // The document steps: a positive value on success, a negative one (SP_ERROR) when the
    // printer refused or the DC is no printer's or not in the right state.
    int StartDoc(std::uint16_t dc, std::string_view document_name);
    int StartPage(std::uint16_t dc);
    int EndPage(std::uint16_t dc);
    int EndDoc(std::uint16_t dc);
    int AbortDoc(std::uint16_t dc);
    // Deletes the DC; a document still open is thrown away.
    bool DeleteDC(std::uint16_t dc);
    bool is_printer(std::uint16_t dc) const { return m_jobs.count(dc) != 0; }

private:
    struct Job {
        std::unique_ptr<PrinterDriver> driver;
        std::string document;
        bool in_document = false;
        bool in_page = false;
        int pages = 0;
    };
    Job* job_of(std::uint16_t dc);

    Gdi& m_gdi;
    Automation& m_automation;
    std::string m_printer_dir;
    std::map<std::string, PrinterDriverFactory> m_drivers;
    std::map<std::uint16_t, Job> m_jobs;
};

// Writes pages into one PDF file: `path` while it is written, renamed to the final name only
// when the document is complete.
std::unique_ptr<PrinterDriver> make_pdf_driver(std::string folder);
// Sends the finished PDF to a CUPS queue.
std::unique_ptr<PrinterDriver> make_cups_driver(std::string queue);

} // namespace zorv
