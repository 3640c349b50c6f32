#pragma once
// An interval of demo time: start, end and length, with end = start + length kept by
// SetLength.

namespace Tolvark::Time {

template <class T> class CTQGenInterval {
public:
    CTQGenInterval() = default;
    CTQGenInterval(T startValue, T endValue, T lengthValue)
        : start(startValue), end(endValue), length(lengthValue)
    {
    }
    CTQGenInterval(const CTQGenInterval&) = default;
    CTQGenInterval& operator=(const CTQGenInterval&) = default;
    virtual ~CTQGenInterval() = default;

    // Throws "Interval's length has been set negative!" for a length of 0 or less.
    void SetLength(T newLength);

    bool Contains(T t) const { return start <= t && t < end; }

    T start{};
    T end{};
    T length{};
};

void TQThrowNegativeLength();

template <class T> void CTQGenInterval<T>::SetLength(T newLength)
{
    if (newLength <= T{}) TQThrowNegativeLength();
    length = newLength;
    end = start + newLength;
}

} // namespace Tolvark::Time
