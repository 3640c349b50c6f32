#pragma once
// The value interface every parameter value implements. The order of the virtual
// operations is part of the binary interface shared with plug-ins: do not reorder.

namespace Tolvark::Data {

class IType;
class CTQAny;

// The empty value type of valueless objects (strings, groups).
struct _ {
    bool operator==(const _&) const { return true; }
};

class IObject {
public:
    virtual ~IObject() = default;
    virtual IType* GetType() const = 0;
    virtual const char* ToString() const = 0;
    virtual void FromString(const char* text) = 0;
    virtual void Assign(const IObject& other) = 0;
    virtual bool Equals(const IObject& other) const = 0;
    virtual bool IsNumeric() const = 0;
    virtual CTQAny ToAny() const = 0;
    virtual IObject* GetObject() = 0;
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    // A new object owned by the caller; its name and range are unset, its set is fixed.
    virtual IObject* Clone() const = 0;
    virtual const char* GetRange() const = 0;
    virtual void SetRange(const char* range) = 0;
    virtual bool IsFixedSet() const = 0;
};

} // namespace Tolvark::Data
