#pragma once

// A small HTTP/1.1 server for tests, in the test process: it listens on 127.0.0.1 only (port 0, so the
// system picks a free one), serves routes one connection at a time from its own thread, and stops by
// itself after its lifetime even when a test forgets it. Every loop is bounded.
//
//     LoopbackHttpServer server;
//     server.setRoute ("/Downloads/Orvella/version.txt", { 200, "sfz 1.0.0\n" });
//     setDownloadBaseOverride (server.getBase());

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace orvella::test
{
class LoopbackHttpServer
{
public:
    struct Route
    {
        int status = 200;
        juce::MemoryBlock body;
        bool sendContentLength = true;
        int cutAfterBytes = -1;                // close the connection after this many body bytes
        int chunkBytes = 0;                    // 0: the body in one write
        int chunkDelayMs = 0;                  // pause after each chunk
        juce::String location;                 // a redirect target ("Location:" header)
        std::function<void()> beforeLastChunk; // runs on the server thread
    };

    static Route text (int status, const juce::String& body)
    {
        Route route;
        route.status = status;
        route.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
        return route;
    }

    explicit LoopbackHttpServer (int lifetimeMs = 60000)
    {
        if (!listener.createListener (0, "127.0.0.1"))
            return;

        port = listener.getBoundPort();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)lifetimeMs;
        thread = std::thread ([this, deadline] { serve (deadline); });
    }

    ~LoopbackHttpServer()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();

        listener.close();
    }

    int getPort() const noexcept { return port; }

    juce::String getBase() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }

    void setRoute (const juce::String& path, Route route)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        routes[path] = std::move (route);
    }

    int getHits (const juce::String& path) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = hits.find (path);
        return found == hits.end() ? 0 : found->second;
    }

    /** Body bytes the server managed to send on a route, over all requests. */
    juce::int64 getBytesSent (const juce::String& path) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = bytesSent.find (path);
        return found == bytesSent.end() ? 0 : found->second;
    }

    /** A port on 127.0.0.1 that nothing listens on (taken and released at once). */
    static int findClosedPort()
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const int closed = probe.getBoundPort();
        probe.close();
        return closed;
    }

private:
    void serve (juce::uint32 deadline)
    {
        while (!stopping && juce::Time::getMillisecondCounter() < deadline)
        {
            if (listener.waitUntilReady (true, 20) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
            {
                answer (*client, deadline);
                closeGracefully (*client);
            }
        }
    }

    // Half-closes and waits for the client to hang up, so that no unread byte makes the system reset
    // the connection and drop body bytes still on their way.
    void closeGracefully (juce::StreamingSocket& client)
    {
        ::shutdown (client.getRawSocketHandle(), SHUT_WR);
        char buffer[1024];

        for (const auto until = juce::Time::getMillisecondCounter() + 2000;
             juce::Time::getMillisecondCounter() < until && !stopping;)
        {
            if (client.waitUntilReady (true, 20) != 1)
                continue;

            if (client.read (buffer, (int)sizeof (buffer), false) <= 0)
                break;
        }
    }

    bool sendAll (juce::StreamingSocket& client, const void* data, int size)
    {
        auto* bytes = static_cast<const char*> (data);
        const auto until = juce::Time::getMillisecondCounter() + 30000;

        for (int sent = 0; sent < size && !stopping && juce::Time::getMillisecondCounter() < until;)
        {
            // MSG_NOSIGNAL: a client that hung up must not raise SIGPIPE in the test process.
            const auto n = ::send (client.getRawSocketHandle(), bytes + sent, (size_t)(size - sent), MSG_NOSIGNAL);

            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            {
                client.waitUntilReady (false, 20); // the socket may be non-blocking: wait for room
                continue;
            }

            if (n <= 0)
                return false;

            sent += (int)n;
        }

        return !stopping;
    }

    void answer (juce::StreamingSocket& client, juce::uint32 deadline)
    {
        juce::MemoryBlock request;
        char buffer[1024];

        // Read the request head, at most 16 KiB or 2 s.
        for (const auto until = juce::Time::getMillisecondCounter() + 2000;
             juce::Time::getMillisecondCounter() < until && request.getSize() < 16384 && !stopping;)
        {
            if (client.waitUntilReady (true, 20) != 1)
                continue;

            const int got = client.read (buffer, (int)sizeof (buffer), false);

            if (got <= 0)
                break;

            request.append (buffer, (size_t)got);

            if (request.toString().contains ("\r\n\r\n"))
                break;
        }

        const auto head = request.toString();
        const auto path = head.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        Route route;
        bool known = false;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++hits[path];

            if (const auto found = routes.find (path); found != routes.end())
            {
                route = found->second;
                known = true;
            }
        }

        if (!known)
            route = text (404, "not found");

        juce::String header;
        header << "HTTP/1.1 " << route.status << " Test\r\nConnection: close\r\n";

        if (route.sendContentLength)
            header << "Content-Length: " << (int)route.body.getSize() << "\r\n";

        if (route.location.isNotEmpty())
            header << "Location: " << route.location << "\r\n";

        header << "\r\n";

        if (!sendAll (client, header.toRawUTF8(), (int)header.getNumBytesAsUTF8()))
            return;

        const int size = route.cutAfterBytes >= 0 ? juce::jmin (route.cutAfterBytes, (int)route.body.getSize())
                                                  : (int)route.body.getSize();
        const int chunk = route.chunkBytes > 0 ? route.chunkBytes : juce::jmax (1, size);
        const auto* body = static_cast<const char*> (route.body.getData());

        for (int sent = 0; sent < size && !stopping && juce::Time::getMillisecondCounter() < deadline;)
        {
            const int n = juce::jmin (chunk, size - sent);

            if (sent + n >= size && route.beforeLastChunk != nullptr)
                route.beforeLastChunk();

            if (!sendAll (client, body + sent, n))
                return;

            sent += n;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                bytesSent[path] += n;
            }

            if (route.chunkDelayMs > 0)
                juce::Thread::sleep (route.chunkDelayMs);
        }
    }

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<bool> stopping{ false };
    mutable std::mutex mutex;
    std::map<juce::String, Route> routes;
    std::map<juce::String, int> hits;
    std::map<juce::String, juce::int64> bytesSent;
    std::thread thread;
};
} // namespace orvella::test
