/*
 * Loads and replaces whole profile files on the DOS drives. Names come in as ANSI text and are
 * turned into OEM before the DOS file system sees them. A read appends chunks until one comes back
 * with zero bytes. A write fills a temporary file beside the target and puts it in place last, so
 * a write that fails halfway leaves the old profile as it was.
 */
#include "platform/kernel/profile_files.h"

namespace zorv {

namespace {

// The directory part of a DOS path, with its drive and last separator ("C:\DATA\", "A:", "").
std::string directory_of(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

bool write_all(dos::DosFile& file, const std::string& content)
{
    auto n = file.write(content.data(), content.size());
    return n && n.value == content.size();
}

} // namespace

DosProfileFiles::DosProfileFiles(dos::DosFileSystem& system, NameModeSource mode)
    : m_system(system)
    , m_mode(std::move(mode))
{
}

ProfileFiles::Read DosProfileFiles::read(std::string_view name, std::string& content)
{
    auto file = m_system.open(m_system.oem().AnsiToOem(name), dos::Access::read, m_mode());
    if (!file)
        return file.error == dos::error::file_not_found ? Read::missing : Read::failed;
    // Cleared after the open has succeeded, so a missing file leaves the caller's string alone; a
    // later read error leaves a partial text.
    content.clear();
    char buffer[8192];
    for (;;) {
        auto n = file.value->read(buffer, sizeof buffer);
        if (!n)
            return Read::failed;
        if (n.value == 0)
            return Read::ok;
        content.append(buffer, n.value);
    }
}

bool DosProfileFiles::write(std::string_view name, const std::string& content)
{
    const std::string path = m_system.oem().AnsiToOem(name);
    // Asked once, so that all steps of this write go through the same name services.
    const dos::NameMode mode = m_mode();
    auto existing = m_system.stat(path, mode);
    if (existing && (existing.value.attributes & (dos::attribute::read_only | dos::attribute::directory)))
        return false;
    if (!existing && existing.error != dos::error::file_not_found)
        return false;
    // The temporary file takes a free 8.3 name, so both kinds of services reach it.
    const std::string directory = directory_of(path);
    std::string temp;
    // Five letters and up to three digits make eight characters: ZVINI999.$$$ still fits 8.3.
    for (int n = 0; n < 1000 && temp.empty(); ++n) {
        std::string candidate = directory + "ZVINI" + std::to_string(n) + ".$$$";
        if (m_system.stat(candidate, mode).error == dos::error::file_not_found)
            temp = candidate;
    }
    if (temp.empty())
        return false;
    {
        auto file = m_system.create(temp, mode);
        if (!file)
            return false;
        if (!write_all(*file.value, content)) {
            // Closed first, so that the removal does not meet an open file.
            file.value.reset();
            m_system.remove(temp, mode);
            return false;
        }
    }
    const dos::Status placed = existing ? m_system.replace(temp, path, mode) : m_system.rename(temp, path, mode);
    if (placed != dos::error::none) {
        m_system.remove(temp, mode);
        return false;
    }
    return true;
}

} // namespace zorv
