#pragma once
// A small ext4 file system of the test's own: an image file in a temporary
// directory, mounted through a loop device on a directory beside it, and
// unmounted and removed with the object. For what only a real file system
// shows: a full disk, read-only media. Its blocks are 1 KiB, smaller than a
// memory page, as on any small ext4 (mkfs's own choice below 512 MiB).
//
// Mounting needs root and loop devices; where the test cannot mount,
// available() is false and why() says what failed, for GTEST_SKIP.
#include "tests/support/tempdir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class SmallFileSystem {
public:
    explicit SmallFileSystem(int megabytes)
    {
        m_mountPoint = m_dir.file("mnt");
        const std::string image = m_dir.file("image");
        if (::geteuid() != 0) {
            m_why = "mounting a file system of the test's own needs root";
            return;
        }
        ::mkdir(m_mountPoint.c_str(), 0755);
        // Reachable by another user, for tests that run part of themselves as one.
        ::chmod(m_dir.path().c_str(), 0755);
        if (!run("truncate -s " + std::to_string(megabytes) + "M " + image) ||
            !run("mkfs.ext4 -q -F -b 1024 " + image)) {
            m_why = "cannot make an ext4 file system (mkfs.ext4)";
            return;
        }
        if (!run("mount -t ext4 -o loop " + image + " " + m_mountPoint)) {
            m_why = "cannot mount a file system through a loop device here";
            return;
        }
        m_mounted = true;
        ::chmod(m_mountPoint.c_str(), 0777);
    }
    ~SmallFileSystem()
    {
        if (m_mounted && !run("umount " + m_mountPoint))
            run("umount -l " + m_mountPoint);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool available() const { return m_mounted; }
    const std::string& why() const { return m_why; }
    const std::string& path() const { return m_mountPoint; }
    std::string file(const std::string& name) const { return m_mountPoint + "/" + name; }

    // Mounts it again for reading only, or for writing; false when it
    // cannot (a file still open for writing on it).
    bool remount(bool readOnly) { return run("mount -o remount," + std::string(readOnly ? "ro " : "rw ") + m_mountPoint); }

    // Takes every free block, root's reserve too, with a file of its own.
    void fill()
    {
        const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        static const char block[1 << 16] = {};
        for (std::size_t size : {sizeof block, std::size_t(1024), std::size_t(1)})
            while (::write(fd, block, size) > 0) {
            }
        ::fsync(fd);
        ::close(fd);
    }
    // Gives the blocks back.
    void unfill() { ::unlink(file("filler").c_str()); }

private:
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    TempDir m_dir;
    std::string m_mountPoint;
    std::string m_why;
    bool m_mounted = false;
};
