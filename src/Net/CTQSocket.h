#pragma once
// One IPv4 stream socket; closed when destroyed.
namespace Tolvark::Net {

class CTQSocket {
public:
    static constexpr int kInvalid = -1;

    CTQSocket() = default;
    explicit CTQSocket(int handle) : m_hSocket(handle) {}
    ~CTQSocket();
    CTQSocket(const CTQSocket&) = delete;
    CTQSocket& operator=(const CTQSocket&) = delete;

    // Makes a new IPv4 stream socket; false (errno set) on failure.
    bool Create();
    // Throws the socket error of Close when the system refuses.
    int Close();
    void Attach(int handle);
    int GetHandle() const { return m_hSocket; }
    bool IsValid() const { return m_hSocket != kInvalid; }

private:
    int m_hSocket = kInvalid;
};

} // namespace Tolvark::Net
