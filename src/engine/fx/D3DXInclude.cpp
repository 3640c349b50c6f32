/*
 * Resolves effect file names to bytes, from the shader manager's built-in effects first and from
 * the shared stream dispatcher otherwise. m_open records that this object holds the dispatcher's
 * file, and Close and the destructor act on the dispatcher only then. Read pairs Open with Close
 * and returns a copy, and Opener wraps Read for the compiler.
 */
#include "engine/fx/D3DXInclude.h"

#include "DemoSys/CTQStreamDispatcher.h"
#include "engine/material/ShaderManager.h"

#include <exception>

namespace quarn::fx {

namespace {

// Also runs from the destructor, where an escaping exception would end the program.
void CloseQuietly()
{
    try {
        Tolvark::DemoSys::CTQStreamDispatcher::Instance().Close();
    } catch (const std::exception&) {
    }
}

} // namespace

D3DXInclude::~D3DXInclude()
{
    if (m_open) CloseQuietly();
}

bool D3DXInclude::Open(const std::string& fileName, const void** data, std::uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    if (const ShaderManager* shaders = GetShaderManager())
        if (const std::string* builtIn = shaders->GetBuiltInEffect(fileName.c_str())) {
            *data = builtIn->data();
            *size = static_cast<std::uint32_t>(builtIn->size());
            return true;
        }
    // The opener describes one file at a time: a file still open from an earlier Open is
    // closed first.
    if (m_open) Close(nullptr);
    auto& dispatcher = Tolvark::DemoSys::CTQStreamDispatcher::Instance();
    try {
        dispatcher.Open(fileName.c_str());
        // Set only once the dispatcher has opened the file, so the handler below closes nothing if
        // that call throws.
        m_open = true;
        if (!dispatcher.GetData() || dispatcher.GetDataLength() < 0) {
            Close(nullptr);
            return false;
        }
        *data = dispatcher.GetData();
        *size = static_cast<std::uint32_t>(dispatcher.GetDataLength());
        return true;
    } catch (const std::exception&) {
        if (m_open) Close(nullptr);
        *data = nullptr;
        *size = 0;
        return false;
    }
}

void D3DXInclude::Close(const void*)
{
    if (!m_open) return;
    m_open = false;
    CloseQuietly();
}

bool D3DXInclude::Read(const std::string& fileName, std::string& bytes)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!Open(fileName, &data, &size)) return false;
    // Copying here lets the file be closed at once, so a nested include can open its own through
    // the same dispatcher.
    bytes.assign(static_cast<const char*>(data), size);
    Close(data);
    return true;
}

pallomir::fx::EffectIncludeOpener D3DXInclude::Opener()
{
    // The returned function holds a plain pointer to this object, which must outlive it.
    return [this](const std::string& name, std::string& bytes) { return Read(name, bytes); };
}

} // namespace quarn::fx
