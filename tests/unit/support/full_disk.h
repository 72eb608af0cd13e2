#pragma once
// What the tests of tables on a disk that fills up share: the script that appends records with
// an index until an append fails, the key it gives each record, and a small tmpfs of its own
// to run on.

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace zorv::test {

// The key of record r as the appending scripts write it: "K" and r modulo 7.
inline std::string appended_key(std::int32_t r) { return "K" + std::to_string(r % 7); }

// Makes the table D:\T (from D:\T.STR) with the index D:\TKEY on KEY and appends records (NR
// the record number, KEY its appended_key) until an append adds none.
inline const char* const append_until_full_program = R"(DECLARE n&
DECLARE r&
DECLARE last&
DECLARE k&
DECLARE m&
DBCREATE "D:\T.STR">"D:\T"
ASSIGN n&=@DBOPEN(#1,"D:\T")
DBCREATEINDEX "KEY">"D:\TKEY"
ASSIGN last&=-1
WHILE @NUMDIFFERS(r&,last&)
  ASSIGN last&=r&
  ASSIGN k&=@PLUS(&RECCOUNT,1)
  ASSIGN m&=@REMAINDER(k&,7)
  ASSIGN n&=@DBPUT("NR",@NUMTEXT$(k&))
  ASSIGN n&=@DBPUT("KEY",@JOIN$("K",@NUMTEXT$(m&)))
  ASSIGN r&=@DBAPPEND
WEND
ASSIGN n&=@DBCLOSE(#1)
)";

// A tmpfs of `size` (as mount takes it: "64k") at `where`, or nothing where this process may
// not mount one; unmounted when it goes.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& where, const char* size)
        : m_path(where)
    {
        std::filesystem::create_directories(where);
        const std::string options = std::string("size=") + size;
        m_mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

} // namespace zorv::test
