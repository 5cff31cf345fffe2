#pragma once
// Files that sources hold open for reading, by device and inode. A file
// writer refuses to truncate one of them, as the sharing rules of the
// system's file opens would: converting a file onto itself must fail, not
// destroy the source. Thread-safe.

#include <sys/types.h>

class FileShareTable {
public:
    // Registers a reader of (dev, ino) for the lifetime of the object.
    class Reader {
    public:
        Reader() = default;
        Reader(dev_t dev, ino_t ino);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

    private:
        dev_t m_dev = 0;
        ino_t m_ino = 0;
        bool m_active = false;
    };

    static bool IsOpenForReading(dev_t dev, ino_t ino);
};
