#pragma once
// Helpers of the table engine tests: a scratch directory per test, fixture paths and copies.

#include "data/dbase_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace zorv::test {

inline std::string fixture(const std::string& relative)
{
    return std::string(ZORV_FIXTURES_DIR) + "/" + relative;
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh directory below the system's temporary directory, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of the same test in different builds apart.
        std::string name = std::string("zorv-") + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-"
            + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    // Copies a fixture (writable) into the directory; returns its new path.
    std::string copy(const std::string& relative, const std::string& as = "") const
    {
        std::filesystem::path from = fixture(relative);
        std::filesystem::path to = m_path / (as.empty() ? from.filename().string() : as);
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return to.string();
    }

private:
    std::filesystem::path m_path;
};

inline DbDate fixed_today() { return DbDate{2026, 5, 27}; }

// The field's text with blanks at both ends removed.
inline std::string field_text(Table& t, std::string_view name)
{
    std::string s(t.field_get(name).view());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

// Creates a table from structure lines ("NAME;C;10;0") in the directory; returns its path.
inline std::string make_table(DbContext& ctx, const ScratchDir& dir, const std::string& name,
    const std::string& structure)
{
    std::string st = dir / (name + ".STR");
    write_text(st, structure);
    std::string path = dir / (name + ".DBF");
    EXPECT_TRUE(TableCreate(ctx, st, path)) << ctx.error.code << " " << ctx.error.detail;
    return path;
}

} // namespace zorv::test
