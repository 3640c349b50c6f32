/*
 * Holds the keyframed vertex data drawn with one material: reads and writes it, derives tangents,
 * blends between frames and draws the result. Read and Assign fill the frames and indices, then
 * BuildControllers hands the controllers pointers into those frames, so it has to run again
 * whenever the frames are replaced. SetTime puts the blended vertices into m_current and marks
 * them dirty. Draw creates the device buffers on first use and uploads m_current, with deformed
 * positions in place of its own if there are any, when the mark is set.
 */
#include "engine/scene/SubMesh.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/material/VertexDeclarationFactory.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/scene/MeshPacker.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <cfloat>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

namespace {

// Packed positions and texture coordinates stay within this of the original.
constexpr float kPackError = 0.0001f;
// Bytes per vertex for each stream: position, normal, texture coordinates, colour, tangent,
// binormal, blend weights, blend indices. The last two are four floats each.
constexpr std::uint32_t kStrides[8] = {12, 12, 8, 4, 12, 12, 16, 16};

std::vector<float> ReadFloats(QrnReader& in, std::uint32_t count, bool packed)
{
    if (packed) return MeshPacker::ReadFloatStream(in, count);
    // The count is checked before the vector is allocated.
    in.Count(count, 4, "vertex value count");
    std::vector<float> values(count);
    for (float& v : values)
        v = in.Float();
    return values;
}

void WriteFloats(QrnWriter& out, const std::vector<float>& values, bool packed)
{
    if (packed) return MeshPacker::WriteFloatStream(out, values, kPackError);
    for (float v : values)
        out.Float(v);
}

gfx::Vector3 At(const std::vector<float>& v, std::size_t i)
{
    return {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
}

void Put(std::vector<float>& v, std::size_t i, const gfx::Vector3& p)
{
    v[i * 3] = p.x, v[i * 3 + 1] = p.y, v[i * 3 + 2] = p.z;
}

} // namespace

SubMesh::SubMesh() = default;
SubMesh::~SubMesh() = default;

// Reads what Write stores. Indices come once, after the positions of the first frame, and serve
// all frames; tangents are not in the file and are computed here.
void SubMesh::Read(QrnReader& in, QrnContext& context)
{
    m_materialName = in.String();
    const std::int32_t faces = in.I32();
    const std::int32_t vertices = in.I32();
    // Checked while still signed, since a negative count would turn into a huge unsigned one.
    if (faces < 0 || vertices < 0)
        throw CTQException("[quarn][submesh]: Negative face or vertex count (" + std::to_string(faces) +
                           ", " + std::to_string(vertices) + ").");
    m_uFaces = std::uint32_t(faces);
    m_uVertices = std::uint32_t(vertices);
    if (vertices == 0) {
        Tolvark::IO::CTQLog::Instance().Error(
            "[quarn][submesh](Deserialize): Read number of vertices == 0. No vertex data read. Returning...");
        // Write stops at the same point for zero vertices, so no further field of this record
        // follows.
        return;
    }
    if (m_uVertices > kMaxVertices)
        throw CTQException("[quarn][submesh]: " + std::to_string(vertices) +
                           " vertices are more than 16-bit indices can reach.");
    m_iFormat = in.I32();
    m_bAnimated = in.U8() != 0;
    m_bTangents = in.U8() != 0;
    const std::uint32_t frames = in.Count(in.I32(), 4, "frame count");
    const std::uint32_t n = m_uVertices;
    for (std::uint32_t k = 0; k < frames; ++k) {
        SubMeshFrame frame;
        frame.time = in.Float();
        // Charges the decoded size against the file's budget before decoding, as packed data can
        // be far smaller than its result. 1000 positions cost 12000 bytes.
        context.Spend(std::size_t(n) * 12);
        frame.positions = ReadFloats(in, n * 3, context.packing & QrnContext::kPositions);
        if (k == 0) {
            // Multiplied in 64 bits, so a large face count cannot wrap around before it is
            // checked.
            const std::uint32_t count = in.Count(std::int64_t(m_uFaces) * 3, 2, "index count");
            m_indices.resize(count);
            for (std::uint16_t& index : m_indices) {
                index = in.U16();
                // An index past the last vertex is refused here, before it is used to look up a
                // vertex.
                if (index >= n)
                    throw CTQException("[quarn][submesh]: Index " + std::to_string(index) + " of " +
                                       std::to_string(n) + " vertices.");
            }
        }
        if (m_iFormat & kNormalsPresent) {
            context.Spend(std::size_t(n) * 12);
            frame.normals = (context.packing & QrnContext::kNormals) ? MeshPacker::ReadNormals(in, n)
                                                                     : ReadFloats(in, n * 3, false);
        }
        if (m_iFormat & kTexCoordsPresent) {
            context.Spend(std::size_t(n) * 8);
            frame.texCoords = ReadFloats(in, n * 2, context.packing & QrnContext::kTexCoords);
        }
        if (m_iFormat & kColorsPresent) {
            in.Count(n, 4, "colour count");
            frame.colors.resize(n);
            for (std::uint32_t& c : frame.colors)
                c = in.U32();
        }
        // Has to follow the normals and texture coordinates of the frame, and the indices, because
        // the computation uses all of them. The 24 bytes per vertex are a tangent and a binormal.
        if (m_bTangents && !frame.texCoords.empty()) {
            context.Spend(std::size_t(n) * 24);
            ComputeTangents(frame, m_indices);
        }
        m_frames.push_back(std::move(frame));
    }
    BuildControllers();
}

void SubMesh::Write(QrnWriter& out, const QrnContext& context) const
{
    out.String(m_materialName);
    out.I32(std::int32_t(m_uFaces));
    out.I32(std::int32_t(m_uVertices));
    if (m_uVertices == 0) return;
    out.I32(m_iFormat);
    out.U8(m_bAnimated ? 1 : 0);
    // Only the flag is stored; Read computes the vectors again from the other data.
    out.U8(m_bTangents ? 1 : 0);
    out.I32(std::int32_t(m_frames.size()));
    for (std::size_t k = 0; k < m_frames.size(); ++k) {
        const SubMeshFrame& frame = m_frames[k];
        out.Float(frame.time);
        WriteFloats(out, frame.positions, context.packing & QrnContext::kPositions);
        if (k == 0)
            for (std::uint16_t index : m_indices)
                out.U16(index);
        if (m_iFormat & kNormalsPresent) {
            if (context.packing & QrnContext::kNormals)
                MeshPacker::WriteNormals(out, frame.normals);
            else
                WriteFloats(out, frame.normals, false);
        }
        if (m_iFormat & kTexCoordsPresent)
            WriteFloats(out, frame.texCoords, context.packing & QrnContext::kTexCoords);
        if (m_iFormat & kColorsPresent)
            for (std::uint32_t c : frame.colors)
                out.U32(c);
    }
}

// Replaces the contents with data built in memory. Tangents are computed only if the tangent flag
// is already set when this is called.
void SubMesh::Assign(const std::string& material, std::int32_t format, bool animated,
                     std::vector<std::uint16_t> indices, std::vector<SubMeshFrame> frames)
{
    m_materialName = material;
    m_iFormat = format;
    m_bAnimated = animated;
    m_indices = std::move(indices);
    m_frames = std::move(frames);
    // The counts follow from the data: 36 indices make 12 faces, and 72 position floats in the
    // first frame make 24 vertices. Left-over indices that do not fill a triangle are not counted.
    m_uFaces = std::uint32_t(m_indices.size() / 3);
    m_uVertices = m_frames.empty() ? 0 : std::uint32_t(m_frames[0].positions.size() / 3);
    for (SubMeshFrame& frame : m_frames)
        if (m_bTangents && !frame.texCoords.empty()) ComputeTangents(frame, m_indices);
    BuildControllers();
    m_bCurrentDirty = true;
}

// Finds each triangle's tangent and binormal from its edges and texture coordinates, adds them up
// at its three corners, and normalises the sums, so shared vertices get an average of their
// triangles. A frame with too few texture coordinates is left unchanged.
void SubMesh::ComputeTangents(SubMeshFrame& frame, const std::vector<std::uint16_t>& indices)
{
    using namespace math;
    const std::size_t n = frame.positions.size() / 3;
    if (frame.texCoords.size() < n * 2) return;
    std::vector<float> tangentSums(n * 3, 0.0f), binormalSums(n * 3, 0.0f);
    for (std::size_t f = 0; f + 2 < indices.size(); f += 3) {
        const std::size_t i0 = indices[f], i1 = indices[f + 1], i2 = indices[f + 2];
        // Assign does not check indices as Read does, so a triangle that reaches past the vertices
        // is skipped.
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vec3 p0 = At(frame.positions, i0), p1 = At(frame.positions, i1), p2 = At(frame.positions, i2);
        const float sA = frame.texCoords[i0 * 2], tA = frame.texCoords[i0 * 2 + 1];
        const float sB = frame.texCoords[i1 * 2], tB = frame.texCoords[i1 * 2 + 1];
        const float sC = frame.texCoords[i2 * 2], tC = frame.texCoords[i2 * 2 + 1];
        const Vec3 e1 = Sub(p0, p1), e2 = Sub(p2, p1);
        const Vec3 normal = Normalise(Cross(e2, e1));
        // For corners (1,0,0), (0,0,0), (0,1,0) with texture coordinates equal to x and y, e1 is
        // (1,0,0) and e2 is (0,1,0). This gives t = (1,0,0), b = (0,-1,0) and a normal of
        // (0,0,-1), which agrees with t x b, so nothing is turned.
        Vec3 t = Normalise(Sub(Scale(e1, tC - tB), Scale(e2, tA - tB)));
        Vec3 b = Normalise(Sub(Scale(e1, sC - sB), Scale(e2, sA - sB)));
        // Where the texture is mirrored, both vectors come out reversed and the cross product
        // opposes the normal. Turning both puts them right.
        if (Dot(Normalise(Cross(t, b)), normal) < 0) t = Scale(t, -1), b = Scale(b, -1);
        for (std::size_t i : {i0, i1, i2}) {
            Put(tangentSums, i, Add(At(tangentSums, i), t));
            Put(binormalSums, i, Add(At(binormalSums, i), b));
        }
    }
    frame.tangents.assign(n * 3, 0.0f);
    frame.binormals.assign(n * 3, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        // Without normals a zero vector stands in, and the subtraction below then changes nothing.
        const Vec3 normal = frame.normals.size() >= n * 3 ? At(frame.normals, i) : Vec3{};
        const Vec3 ts = At(tangentSums, i);
        // Takes away the part of the sum that lies along the normal, so the tangent is
        // perpendicular to it. This relies on normals of length one.
        Put(frame.tangents, i, Normalise(Sub(ts, Scale(normal, Dot(normal, ts)))));
        Put(frame.binormals, i, Normalise(At(binormalSums, i)));
    }
}

// Makes one controller for each kind of data the first frame has. Colours get none, so they stay
// as in the first frame.
void SubMesh::BuildControllers()
{
    m_controllers.clear();
    if (!m_bAnimated || m_frames.empty()) return;
    const SubMeshFrame& first = m_frames[0];
    auto build = [&](std::vector<float> SubMeshFrame::*member, unsigned components) {
        if ((first.*member).empty()) return;
        auto controller = std::make_unique<SampledAnimationController>(components);
        // Frames whose data differs in size from the first are left out, because one vertex count
        // is used to evaluate all samples.
        for (const SubMeshFrame& frame : m_frames)
            if ((frame.*member).size() == (first.*member).size())
                controller->AddSample({frame.time, (frame.*member).data()});
        m_controllers.push_back(std::move(controller));
    };
    // The order is relied on elsewhere: PositionsAt takes controller 0 for positions, and SetTime
    // goes through the kinds in this same order.
    build(&SubMeshFrame::positions, 3);
    build(&SubMeshFrame::normals, 3);
    build(&SubMeshFrame::texCoords, 2);
    build(&SubMeshFrame::tangents, 3);
    build(&SubMeshFrame::binormals, 3);
}

std::vector<float> SubMesh::PositionsAt(float seconds) const
{
    if (m_frames.empty()) return {};
    // Time 0 means the first frame as stored, whatever time that frame carries.
    if (!m_bAnimated || m_controllers.empty() || seconds == 0) return m_frames[0].positions;
    std::vector<float> out(m_frames[0].positions.size());
    m_controllers[0]->Evaluate(out.data(), m_uVertices, seconds);
    return out;
}

// Brings m_current to a time. An unanimated part goes back to its first frame if it was at another
// time; asking for the time already set does nothing and causes no upload.
void SubMesh::SetTime(float seconds)
{
    if (m_frames.empty()) return;
    if (!m_bAnimated) {
        if (m_fCurrentTime != 0) m_current = m_frames[0], m_fCurrentTime = 0, m_bCurrentDirty = true;
        return;
    }
    if (seconds == m_fCurrentTime) return;
    // The copy gives each buffer its full size before the controllers write into it, and supplies
    // the colours.
    if (m_current.positions.empty()) m_current = m_frames[0];
    std::size_t c = 0;
    for (std::vector<float> SubMeshFrame::*member :
         {&SubMeshFrame::positions, &SubMeshFrame::normals, &SubMeshFrame::texCoords, &SubMeshFrame::tangents,
          &SubMeshFrame::binormals}) {
        // Skips the same kinds BuildControllers skipped, so the counter stays in step. With only
        // positions and texture coordinates, the latter use controller 1.
        if ((m_frames[0].*member).empty()) continue;
        if (c < m_controllers.size())
            m_controllers[c++]->Evaluate((m_current.*member).data(), m_uVertices, seconds);
    }
    m_fCurrentTime = seconds;
    m_bCurrentDirty = true;
}

const SubMeshFrame* SubMesh::GeometryAt(float seconds) const
{
    // Needs an exact match with a stored frame time; nothing is blended. The pointer leads into
    // m_frames and is good only until the frames are replaced.
    for (const SubMeshFrame& frame : m_frames)
        if (frame.time == seconds) return &frame;
    Tolvark::IO::CTQLog::Instance().Error("[quarn][SubMesh]: Tried to retrieve Geometry at time " +
                                          std::to_string(seconds) + ", but there is none.\r\n");
    return nullptr;
}

// Centres the sphere on the average of the vertices, which need not give the smallest sphere. For
// vertices at x = 0, 0 and 3 the centre is 1 and the radius 2, and reference is the first vertex
// at 0, as the nearest one. Without vertices it returns false and leaves the outputs alone.
bool SubMesh::BoundingSphere(float seconds, gfx::Vector3& centre, float& radius,
                             gfx::Vector3& reference) const
{
    const std::vector<float> positions = PositionsAt(seconds);
    const std::size_t n = positions.size() / 3;
    if (n == 0) return false;
    gfx::Vector3 sum;
    for (std::size_t i = 0; i < n; ++i)
        sum = math::Add(sum, At(positions, i));
    centre = math::Scale(sum, 1.0f / float(n));
    radius = 0;
    float nearest = FLT_MAX;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = math::Length(math::Sub(At(positions, i), centre));
        radius = std::max(radius, d);
        if (d < nearest) nearest = d, reference = At(positions, i);
    }
    return true;
}

void SubMesh::SetBlendStreams(std::vector<float> weights, std::vector<float> indices)
{
    m_blendWeights = std::move(weights);
    m_blendIndices = std::move(indices);
    m_streams[6].reset();
    m_streams[7].reset();
    // Dropping the declaration makes the next Draw build the device objects again, now with the
    // new streams. Clearing the failure mark lets that attempt go ahead.
    m_declaration.reset();
    m_bDeviceFailed = false;
}

bool SubMesh::EnsureDeviceObjects()
{
    // The declaration is made last and so stands for the whole set of device objects.
    if (m_declaration) return true;
    if (m_bDeviceFailed || m_frames.empty() || m_indices.empty()) return false;
    gfx::Device* device = Core::Instance().GetDevice();
    // A missing device is not recorded as a failure, so a later Draw tries again.
    if (!device) return false;
    const SubMeshFrame& first = m_frames[0];
    std::vector<DeclarationUsage> usages{{gfx::DECLUSAGE_POSITION, 0}};
    auto make = [&](int stream, std::size_t elements) {
        // The element count only decides whether the stream exists. Its size comes from the vertex
        // count: 100 vertices of 12 bytes give 1200.
        if (elements == 0) return;
        m_streams[std::size_t(stream)] =
            device->CreateVertexBuffer(m_uVertices * kStrides[stream], 0, 0, gfx::POOL_MANAGED);
    };
    make(0, first.positions.size());
    if (!first.normals.empty()) usages.push_back({gfx::DECLUSAGE_NORMAL, 0}), make(1, 1);
    if (!first.texCoords.empty()) usages.push_back({gfx::DECLUSAGE_TEXCOORD, 0}), make(2, 1);
    if (!first.colors.empty()) usages.push_back({gfx::DECLUSAGE_COLOR, 0}), make(3, 1);
    if (!first.tangents.empty()) usages.push_back({gfx::DECLUSAGE_TANGENT, 0}), make(4, 1);
    if (!first.binormals.empty()) usages.push_back({gfx::DECLUSAGE_BINORMAL, 0}), make(5, 1);
    // Both blend streams are made only if there are four weights for each vertex.
    if (m_blendWeights.size() >= std::size_t(m_uVertices) * 4) {
        usages.push_back({gfx::DECLUSAGE_BLENDWEIGHT, 0}), make(6, 1);
        usages.push_back({gfx::DECLUSAGE_BLENDINDICES, 0}), make(7, 1);
    }
    m_indexBuffer = device->CreateIndexBuffer(std::uint32_t(m_indices.size() * 2), 0, gfx::TQFMT_INDEX16,
                                              gfx::POOL_MANAGED);
    const VertexLayout layout = VertexDeclarationFactory::Create(usages);
    m_declaration = device->CreateVertexDeclaration(layout.elements.data());
    if (!m_declaration || !m_indexBuffer || !m_streams[0]) {
        m_bDeviceFailed = true;
        // Reset even if it was created, because otherwise the test at the top would report success
        // next time. The failure mark stops further attempts until SetBlendStreams clears it.
        m_declaration.reset();
        return false;
    }
    auto fill = [](gfx::VertexBuffer* buffer, const void* data, std::size_t bytes) {
        void* bits = nullptr;
        if (!buffer || bytes == 0 || buffer->Lock(0, 0, &bits, 0) < 0 || !bits) return;
        std::memcpy(bits, data, bytes);
        buffer->Unlock();
    };
    void* bits = nullptr;
    if (m_indexBuffer->Lock(0, 0, &bits, 0) >= 0 && bits) {
        std::memcpy(bits, m_indices.data(), m_indices.size() * 2);
        m_indexBuffer->Unlock();
    }
    // Indices and blend data do not change with time and are filled once here. The dirty mark set
    // below makes Draw upload the other streams.
    fill(m_streams[6].get(), m_blendWeights.data(), m_blendWeights.size() * 4);
    fill(m_streams[7].get(), m_blendIndices.data(), m_blendIndices.size() * 4);
    if (m_current.positions.empty()) m_current = first;
    m_bCurrentDirty = true;
    return true;
}

void SubMesh::UploadCurrent()
{
    auto fill = [](gfx::VertexBuffer* buffer, const void* data, std::size_t bytes) {
        void* bits = nullptr;
        if (!buffer || bytes == 0 || buffer->Lock(0, 0, &bits, 0) < 0 || !bits) return;
        std::memcpy(bits, data, bytes);
        buffer->Unlock();
    };
    // Deformed positions are used only if they match the current ones in size. Handing an empty
    // vector to SetDeformedPositions therefore brings the undeformed positions back.
    const std::vector<float>& positions =
        m_deformed.size() == m_current.positions.size() ? m_deformed : m_current.positions;
    fill(m_streams[0].get(), positions.data(), positions.size() * 4);
    fill(m_streams[1].get(), m_current.normals.data(), m_current.normals.size() * 4);
    fill(m_streams[2].get(), m_current.texCoords.data(), m_current.texCoords.size() * 4);
    fill(m_streams[3].get(), m_current.colors.data(), m_current.colors.size() * 4);
    fill(m_streams[4].get(), m_current.tangents.data(), m_current.tangents.size() * 4);
    fill(m_streams[5].get(), m_current.binormals.data(), m_current.binormals.size() * 4);
    m_bCurrentDirty = false;
}

void SubMesh::SetDeformedPositions(std::vector<float> positions)
{
    m_deformed = std::move(positions);
    m_bCurrentDirty = true;
}

// Draws all triangles for a negative number and otherwise just the one with that index. Triangle 5
// starts at index 15; a number past the last triangle draws nothing.
void SubMesh::Draw(std::int64_t triangle)
{
    if (!EnsureDeviceObjects()) return;
    if (m_bCurrentDirty) UploadCurrent();
    Core& core = Core::Instance();
    // Sets all eight streams, with null and stride 0 for absent ones, so no buffer of an earlier
    // mesh stays bound.
    for (int s = 0; s < 8; ++s)
        core.TQSetStreamSource(std::uint32_t(s), m_streams[std::size_t(s)].get(),
                               m_streams[std::size_t(s)] ? kStrides[s] : 0);
    core.TQSetIndices(m_indexBuffer.get());
    core.TQSetVertexDeclaration(m_declaration.get());
    const std::uint32_t faces = std::uint32_t(m_indices.size() / 3);
    if (triangle < 0)
        core.TQDrawIndexed(0, 0, m_uVertices, 0, faces);
    else if (std::uint64_t(triangle) < faces)
        core.TQDrawIndexed(0, 0, m_uVertices, std::uint32_t(triangle) * 3, 1);
}

} // namespace quarn
