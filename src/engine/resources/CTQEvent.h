#pragma once
// A small multicast event: handlers subscribe and get a ticket to unsubscribe with; raising
// calls every handler in subscription order. A handler may unsubscribe (itself or others)
// while the event is being raised.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quarn {

// Arguments carrying one value.
template <class T> struct GenericEventArgs {
    T value;
};

template <class Args> class CTQEvent {
public:
    using Handler = std::function<void(const Args&)>;
    using Ticket = std::uint64_t;

    Ticket Subscribe(Handler handler)
    {
        m_handlers.push_back({++m_lastTicket, std::move(handler)});
        return m_lastTicket;
    }

    void Unsubscribe(Ticket ticket)
    {
        for (auto& entry : m_handlers)
            if (entry.ticket == ticket) entry.handler = nullptr;
        if (m_iRaising == 0) Compact();
    }

    void Raise(const Args& args)
    {
        ++m_iRaising;
        // Handlers subscribed while raising wait for the next time.
        const std::size_t count = m_handlers.size();
        for (std::size_t i = 0; i < count; ++i)
            if (m_handlers[i].handler) {
                Handler handler = m_handlers[i].handler; // survives its own unsubscription
                handler(args);
            }
        if (--m_iRaising == 0) Compact();
    }

    std::size_t GetHandlerCount() const
    {
        std::size_t count = 0;
        for (const auto& entry : m_handlers)
            count += entry.handler ? 1 : 0;
        return count;
    }

private:
    struct Entry {
        Ticket ticket;
        Handler handler;
    };
    void Compact()
    {
        std::erase_if(m_handlers, [](const Entry& entry) { return !entry.handler; });
    }

    std::vector<Entry> m_handlers;
    Ticket m_lastTicket = 0;
    int m_iRaising = 0;
};

} // namespace quarn
