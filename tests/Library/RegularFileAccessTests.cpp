#include "Library/RegularFileAccess.h"

#include "LibraryTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvella::library
{
namespace
{
/** A bound socket at the path; unbound and removed with the object. */
struct BoundSocket
{
    explicit BoundSocket (const juce::File& at)
        : path (at.getFullPathName())
    {
        descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, path.toRawUTF8(), sizeof (address.sun_path) - 1);
        ::bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    }

    ~BoundSocket()
    {
        ::close (descriptor);
        ::unlink (path.toRawUTF8());
    }

    juce::String path;
    int descriptor = -1;
};
} // namespace

TEST (RegularFileAccess, OnlyRegularFilesAreFilesAndOpen)
{
    test::LibraryTestFolder f;
    const auto text = f.writeText ("a.txt", "abc");
    f.root.getChildFile ("sub").createDirectory();
    ASSERT_EQ (::mkfifo (f.root.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (text.createSymbolicLink (f.root.getChildFile ("link"), true));
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (f.root.getChildFile ("null"), true));
    const BoundSocket socket (f.root.getChildFile ("socket"));

    struct Case
    {
        juce::String name;
        bool regular, folder;
    };
    const Case cases[] = {
        { "a.txt", true, false },   { "link", true, false },  { "sub", false, true },      { "fifo", false, false },
        { "socket", false, false }, { "null", false, false }, { "missing", false, false },
    };

    for (const auto& c : cases)
    {
        const auto file = f.root.getChildFile (c.name);
        EXPECT_EQ (isRegularFile (file), c.regular) << c.name;
        EXPECT_EQ (isFolder (file), c.folder) << c.name;
        EXPECT_EQ (openRegularFile (file) != nullptr, c.regular) << c.name;
        juce::MemoryBlock bytes;
        EXPECT_EQ (readRegularFile (file, bytes), c.regular) << c.name;
        EXPECT_EQ (readRegularFileAsString (file), c.regular ? "abc" : "") << c.name;
    }

    // JUCE counts a socket as a folder; the reader's own test does not.
    EXPECT_TRUE (juce::File (socket.path).isDirectory());
    EXPECT_FALSE (isRegularFile (juce::File()));
    EXPECT_EQ (openRegularFile (juce::File()), nullptr);
}

TEST (RegularFileAccess, ReadsAsAFileStreamDoesAndHonoursTheSizeCap)
{
    test::LibraryTestFolder f;
    const auto file = f.writeText ("a.txt", "0123456789");

    RegularFileInputStream stream (file);
    juce::FileInputStream reference (file);
    ASSERT_TRUE (stream.openedOk());
    char ours[16] = {}, theirs[16] = {};

    for (const auto& [position, count] : std::vector<std::pair<int, int>>{ { 0, 4 }, { 7, 8 }, { 10, 1 }, { 3, 2 } })
    {
        EXPECT_TRUE (stream.setPosition (position));
        reference.setPosition (position);
        EXPECT_EQ (stream.read (ours, count), reference.read (theirs, count)) << position;
        EXPECT_EQ (std::string (ours, 4), std::string (theirs, 4)) << position;
        EXPECT_EQ (stream.getPosition(), reference.getPosition()) << position;
        EXPECT_EQ (stream.isExhausted(), reference.isExhausted()) << position;
    }
    EXPECT_EQ (stream.getTotalLength(), 10);

    juce::MemoryBlock bytes;
    EXPECT_TRUE (readRegularFile (file, bytes, 10));
    EXPECT_EQ (bytes.getSize(), 10u);
    EXPECT_FALSE (readRegularFile (file, bytes, 9));
    EXPECT_EQ (bytes.getSize(), 0u);
    EXPECT_EQ (readRegularFileAsString (file, 9), "");
}

TEST (RegularFileAccess, TheDescriptorPathKeepsNamingTheCheckedFile)
{
    test::LibraryTestFolder f;
    const auto file = f.writeText ("x.wav", "checked");
    const RegularFileInputStream stream (file);
    ASSERT_TRUE (stream.openedOk());

    // The name now leads to a FIFO; whatever opens the descriptor path still reads the checked file.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    const auto pinned = stream.getDescriptorPath();
    ASSERT_NE (pinned, juce::File());
    EXPECT_EQ (readRegularFileAsString (pinned), "checked");
    EXPECT_FALSE (isRegularFile (file));
}
} // namespace orvella::library
