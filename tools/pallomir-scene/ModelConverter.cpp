/*
 * Converts a model file that assimp can read into a quarn::Scene. Convert imports and
 * post-processes the model, then a Builder walks the aiScene once and makes materials, meshes,
 * cameras and lights from it. Animation is not copied key by key: the first animation is sampled
 * at the evenly spaced times in m_times, and Local and Global give a node's matrix at such a time.
 * Channels, bones, cameras and lights are tied to nodes by name. What the scene cannot take over
 * is collected as lines of text and handed back beside the scene and the list of texture files.
 */
#include "ModelConverter.h"

#include "engine/material/Material.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/scene/MaterialRecord.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace gfx = pallomir::gfx;

namespace pallomir::scene {

namespace {

using quarn::math::Matrix;
using Vec3 = gfx::Vector3;

constexpr std::uint32_t kTextureModulate = 4, kArgTexture = 2, kArgDiffuse = 0, kSelectArg1 = 2;

// assimp's matrices transform column vectors; ours row vectors.
Matrix FromAssimp(const aiMatrix4x4& a)
{
    // Swapping the indices transposes the matrix: the translation, in assimp's fourth column
    // a[0][3] to a[2][3], lands in the fourth row m[3][0] to m[3][2].
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = a[c][r];
    return m;
}

// Returns the inverse by value so that it can stand inside a product, as in AddBone.
Matrix Inverse(const Matrix& m)
{
    Matrix out;
    quarn::math::Inverse(m, out);
    return out;
}

std::string Text(const aiString& s)
{
    return std::string(s.C_Str(), s.length);
}

// Names unique within their kind (a scene file finds objects by name), shorter than the
// 1024 bytes a mesh name may take.
class NameBook {
public:
    // Returns the name itself when it is free, else the first free one with a number behind it.
    // Names that differ only in case clash: after "Arm", "arm" becomes "arm_2" and then "ARM"
    // becomes "ARM_3".
    std::string Take(std::string name, const char* fallback)
    {
        if (name.empty()) name = fallback;
        // Cutting at 900 leaves room for the number added below.
        if (name.size() > 900) name.resize(900);
        std::string candidate = name;
        // insert both tests and reserves the candidate, so the loop ends with the returned name
        // already taken.
        for (int n = 2; !m_taken.insert(ToLower(candidate)).second; ++n)
            candidate = name + "_" + std::to_string(n);
        return candidate;
    }

private:
    static std::string ToLower(std::string s)
    {
        // tolower is undefined for negative values other than EOF, hence the unsigned char for
        // bytes above 127.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    }
    std::set<std::string> m_taken;
};

// Holds the state of one conversion. The constructor fixes the sample times and the lookups by
// name, which the Build functions then read. Build moves the report out at its end, so a Builder
// serves for one call. It refers to the aiScene without owning it, so the importer must outlive
// it.
class Builder {
public:
    Builder(const aiScene& source, const std::filesystem::path& model) : m_source(source), m_model(model)
    {
        if (source.mNumAnimations > 0) {
            m_pAnimation = source.mAnimations[0];
            if (source.mNumAnimations > 1)
                Report(std::to_string(source.mNumAnimations - 1) +
                       " further animation(s); only the first is kept");
            // A file may leave the tick rate at 0; 25 ticks a second are assumed then.
            const double rate = m_pAnimation->mTicksPerSecond > 0 ? m_pAnimation->mTicksPerSecond : 25.0;
            m_fTicksPerSecond = rate;
            const double seconds = m_pAnimation->mDuration / rate;
            // The extra sample puts one at each end of the animation, and rounding up keeps the
            // steps no longer than 1 / kSampleRate unless kMaxSamples caps the count. An animation
            // of no length gets one sample.
            const int samples = std::clamp(int(std::ceil(seconds * ModelConverter::kSampleRate)) + 1, 1,
                                           ModelConverter::kMaxSamples);
            // Spreads the samples from 0 to the full length: 5 samples over 2 seconds give 0, 0.5,
            // 1, 1.5 and 2. A single sample is put at 0, as the division would be by zero.
            for (int k = 0; k < samples; ++k)
                m_times.push_back(samples == 1 ? 0.0f : float(seconds * k / (samples - 1)));
            for (unsigned i = 0; i < m_pAnimation->mNumChannels; ++i)
                m_channels[Text(m_pAnimation->mChannels[i]->mNodeName)] = m_pAnimation->mChannels[i];
            if (m_pAnimation->mNumMeshChannels || m_pAnimation->mNumMorphMeshChannels)
                Report("vertex animation channels of the animation");
        } else {
            // One time at 0 keeps m_times from being empty, which Build and AddBone rely on.
            m_times.push_back(0.0f);
        }
        CollectNodes(source.mRootNode);
    }

    // The order matters: BuildMaterials fills m_materialNames, from which the meshes pick, and the
    // report is moved out only when the builders that add to it are done.
    Conversion Build()
    {
        Conversion out;
        out.scene = std::make_unique<quarn::Scene>(m_model.filename().string(), 35);
        // The last sample lies at the end of the animation, so its time is the length; it is 0 for
        // a model without animation.
        out.scene->SetAnimationLength(m_times.back());
        BuildMaterials(*out.scene, out.textures);
        BuildMeshes(*out.scene);
        BuildCameras(*out.scene);
        BuildLights(*out.scene);
        out.scene->LoadAll();
        out.unsupported = std::move(m_unsupported);
        return out;
    }

private:
    // Keeps a line once, in the order of first appearance, so that a remark repeated for many
    // meshes does not fill the report.
    void Report(const std::string& line)
    {
        if (std::find(m_unsupported.begin(), m_unsupported.end(), line) == m_unsupported.end())
            m_unsupported.push_back(line);
    }

    // Lists the tree depth first, so a parent stands before its children in m_nodes. When nodes
    // share a name, the one visited last is found by that name.
    void CollectNodes(const aiNode* node)
    {
        if (!node) return;
        m_nodes.push_back(node);
        m_nodeByName[Text(node->mName)] = node;
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            CollectNodes(node->mChildren[i]);
    }

    // Looks at the ancestors too: a node without a channel still moves in the world when a parent
    // has one.
    bool IsAnimated(const aiNode* node) const
    {
        for (; node; node = node->mParent)
            if (m_channels.count(Text(node->mName))) return true;
        return false;
    }

    // The node's own transformation at a time (its channel, else its rest transformation).
    Matrix Local(const aiNode* node, float seconds) const
    {
        // A channel replaces the rest transformation and is not applied on top of it. A part
        // without keys, such as scaling, is taken from the decomposed rest transformation.
        auto it = m_channels.find(Text(node->mName));
        if (it == m_channels.end()) return FromAssimp(node->mTransformation);
        const aiNodeAnim& channel = *it->second;
        // Channel keys are timed in ticks: at 25 ticks a second, 2 seconds are tick 50.
        const double ticks = seconds * m_fTicksPerSecond;
        aiVector3D position(0, 0, 0), scaling(1, 1, 1);
        aiQuaternion rotation;
        aiVector3D restScaling, restPosition;
        aiQuaternion restRotation;
        node->mTransformation.Decompose(restScaling, restRotation, restPosition);
        position = channel.mNumPositionKeys ? Sample(channel.mPositionKeys, channel.mNumPositionKeys, ticks)
                                            : restPosition;
        scaling = channel.mNumScalingKeys ? Sample(channel.mScalingKeys, channel.mNumScalingKeys, ticks)
                                          : restScaling;
        rotation = channel.mNumRotationKeys
                       ? SampleRotation(channel.mRotationKeys, channel.mNumRotationKeys, ticks)
                       : restRotation;
        return FromAssimp(aiMatrix4x4(scaling, rotation, position));
    }

    // Interpolates linearly between the two keys around the given tick and holds the first and
    // last values outside them. The keys must rise in time and count must be at least 1, which
    // Local checks.
    static aiVector3D Sample(const aiVectorKey* keys, unsigned count, double ticks)
    {
        if (count == 1 || ticks <= keys[0].mTime) return keys[0].mValue;
        for (unsigned i = 1; i < count; ++i)
            if (ticks <= keys[i].mTime) {
                const double span = keys[i].mTime - keys[i - 1].mTime;
                // With keys at ticks 10 and 20, tick 15 gives f = 0.5, halfway between their
                // values.
                const float f = span > 0 ? float((ticks - keys[i - 1].mTime) / span) : 1.0f;
                return keys[i - 1].mValue + (keys[i].mValue - keys[i - 1].mValue) * f;
            }
        return keys[count - 1].mValue;
    }

    // Works as Sample does, but between two keys it interpolates on the sphere; the result is
    // normalised so that rounding does not bring scaling into the matrix.
    static aiQuaternion SampleRotation(const aiQuatKey* keys, unsigned count, double ticks)
    {
        if (count == 1 || ticks <= keys[0].mTime) return keys[0].mValue;
        for (unsigned i = 1; i < count; ++i)
            if (ticks <= keys[i].mTime) {
                const double span = keys[i].mTime - keys[i - 1].mTime;
                const float f = span > 0 ? float((ticks - keys[i - 1].mTime) / span) : 1.0f;
                aiQuaternion out;
                aiQuaternion::Interpolate(out, keys[i - 1].mValue, keys[i].mValue, f);
                return out.Normalize();
            }
        return keys[count - 1].mValue;
    }

    // The node's matrix to world space at a time. With row vectors the leftmost matrix acts first,
    // so the node's own comes first and each parent is multiplied on the right, up to the root.
    Matrix Global(const aiNode* node, float seconds) const
    {
        Matrix m = Local(node, seconds);
        for (const aiNode* p = node->mParent; p; p = p->mParent)
            m = m * Local(p, seconds);
        return m;
    }

    // The one built-in program that skins is the looping one of the alpha pass, which sets
    // every light's registers. Its name must outlive the scene file's slot rule, which
    // replaces "amb_diffuse.vsh" in the alpha slot; the skinned renaming cuts the last four
    // characters, so this name becomes "amb_diffuse_skinned.vsh".
    static constexpr const char* kSkinnedProgram = "amb_diffuse.skn";

    // Indices of the materials that at least one mesh with bones uses. This has to be known before
    // the materials are built, because the shader stages belong to the material and not to the
    // mesh.
    std::set<unsigned> SkinnedMaterials() const
    {
        std::set<unsigned> out;
        for (unsigned i = 0; i < m_source.mNumMeshes; ++i)
            if (m_source.mMeshes[i]->HasBones()) out.insert(m_source.mMeshes[i]->mMaterialIndex);
        return out;
    }

    void BuildMaterials(quarn::Scene& scene, std::vector<std::filesystem::path>& textures)
    {
        NameBook names;
        const std::set<unsigned> skinned = SkinnedMaterials();
        for (unsigned i = 0; i < m_source.mNumMaterials; ++i) {
            const aiMaterial& source = *m_source.mMaterials[i];
            aiString name;
            source.Get(AI_MATKEY_NAME, name);
            auto material = std::make_unique<quarn::Material>(names.Take(Text(name), "material"));
            // The AI_MATKEY macros expand to key, type and index, which is why the lambda takes
            // these three. Get leaves c as it is when the property is absent, so a missing colour
            // is black. The alpha stored in the model is ignored for the one passed in.
            auto colour = [&](const char* key, unsigned type, unsigned index, float alpha) {
                aiColor4D c(0, 0, 0, alpha);
                source.Get(key, type, index, c);
                return quarn::Color(c.r, c.g, c.b, alpha);
            };
            float opacity = 1.0f, shininess = 0.0f;
            source.Get(AI_MATKEY_OPACITY, opacity);
            source.Get(AI_MATKEY_SHININESS, shininess);
            material->SetDiffuse(colour(AI_MATKEY_COLOR_DIFFUSE, opacity));
            material->SetAmbient(colour(AI_MATKEY_COLOR_AMBIENT, 1.0f));
            material->SetSpecular(colour(AI_MATKEY_COLOR_SPECULAR, 1.0f));
            material->SetEmissive(colour(AI_MATKEY_COLOR_EMISSIVE, 0.0f));
            material->SetPower(shininess);
            material->opacity = opacity;
            material->SetSpecularEnable(shininess > 0);
            // i is assimp's material index, the same numbering that SkinnedMaterials collects from
            // the meshes.
            const bool skins = skinned.count(i) != 0;
            // Skinned parts are drawn in the alpha pass (see kSkinnedProgram).
            material->SetAlphaBlending(opacity < 1.0f || skins);
            const std::string texture = Texture(source, textures);
            for (aiTextureType type :
                 {aiTextureType_NORMALS, aiTextureType_HEIGHT, aiTextureType_SPECULAR, aiTextureType_EMISSIVE,
                  aiTextureType_LIGHTMAP, aiTextureType_REFLECTION})
                if (source.GetTextureCount(type) > 0)
                    Report("material " + material->GetName().Str() + ": " + aiTextureTypeToString(type) +
                           " textures (only the diffuse texture is kept)");
            // The ambient pass (slot 0) and the diffuse pass (slot 1), or the alpha pass
            // (slot 6) for transparent and skinned materials; the scene file's rules pick the
            // programs of the others.
            const std::vector<unsigned> slots =
                skins ? std::vector<unsigned>{6u} : std::vector<unsigned>{0u, opacity < 1.0f ? 6u : 1u};
            // An opaque material gets slots 0 and 1, one with opacity 0.5 gets 0 and 6, and a
            // skinned one gets 6 alone whatever its opacity.
            for (unsigned slot : slots) {
                auto stage = std::make_unique<quarn::ShaderStage>();
                // The comma joins both calls under the one if, so other materials keep the stage's
                // own settings.
                if (skins) stage->SetShaderName(kSkinnedProgram), stage->SetUsesShaders(true);
                stage->SetLayerCount(texture.empty() ? 0 : 1);
                if (!texture.empty()) {
                    stage->SetTextureName(0, texture);
                    quarn::ShaderLayer& layer = stage->GetLayer(0);
                    layer.colorOp = kTextureModulate, layer.colorArg1 = kArgTexture,
                    layer.colorArg2 = kArgDiffuse;
                    layer.alphaOp = kSelectArg1, layer.alphaArg1 = kArgTexture, layer.alphaArg2 = kArgDiffuse;
                }
                // The material owns the stage from here on and stage is empty, so the adjustment
                // goes through the returned pointer.
                quarn::ShaderStage* kept = material->SetShaderStage(slot, std::move(stage));
                quarn::MaterialRecord::AdjustStage(*material, slot, *kept);
            }
            // One name for each source material, in source order, so a mesh's mMaterialIndex also
            // indexes this list. The stored name is the one NameBook made unique, not the model's.
            m_materialNames.push_back(material->GetName().Str());
            scene.AddMaterial(std::move(material));
        }
        // Ensures at least one material, since AddSubMesh falls back on the first name.
        if (m_materialNames.empty()) {
            auto material = std::make_unique<quarn::Material>("dummy");
            material->SetDiffuse(quarn::Color(0.8f, 0.8f, 0.8f, 1));
            material->SetShaderStage(0, std::make_unique<quarn::ShaderStage>());
            scene.AddMaterial(std::move(material));
            m_materialNames.push_back("dummy");
        }
    }

    // Returns the bare file name for the diffuse texture, or an empty string when there is none or
    // it is embedded. A file that exists is also added to textures, once for each material that
    // uses it; one that is not found still gives its name.
    std::string Texture(const aiMaterial& source, std::vector<std::filesystem::path>& textures)
    {
        aiString path;
        if (source.GetTextureCount(aiTextureType_DIFFUSE) == 0 ||
            source.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS)
            return {};
        const std::string text = Text(path);
        // assimp marks a texture inside the model file by "*" and its index, such as "*0", in
        // place of a path.
        if (!text.empty() && text[0] == '*') {
            Report("textures embedded in the model file (" + text + ")");
            return {};
        }
        std::string normalised = text;
        // Model files often hold Windows paths, and elsewhere a backslash does not separate
        // directories: "maps\wood.png" becomes "maps/wood.png", and "wood.png" is returned. A
        // relative path is looked up from the model's directory.
        std::replace(normalised.begin(), normalised.end(), '\\', '/');
        const std::filesystem::path file = m_model.parent_path() / normalised;
        if (std::filesystem::exists(file))
            textures.push_back(file);
        else
            Report("texture file " + text + " (not found; referenced by name)");
        return std::filesystem::path(normalised).filename().string();
    }

    // Makes one mesh for each node, even a node without geometry, because the hierarchy is
    // expressed by parent names and children need their parent's transformation.
    void BuildMeshes(quarn::Scene& scene)
    {
        NameBook names;
        // Keyed by node and not by name: of two nodes called "Box" the second becomes "Box_2", and
        // its children must name that one as their parent.
        std::map<const aiNode*, std::string> nodeNames;
        for (const aiNode* node : m_nodes)
            nodeNames[node] = names.Take(Text(node->mName), "node");
        for (const aiNode* node : m_nodes) {
            // One part with bones makes the whole node a skinned mesh; its parts then share one
            // skeleton and one skin.
            bool skinned = false;
            for (unsigned i = 0; i < node->mNumMeshes; ++i)
                skinned |= m_source.mMeshes[node->mMeshes[i]]->HasBones();
            std::unique_ptr<quarn::Mesh> mesh =
                skinned ? std::make_unique<quarn::SkinnedMesh>() : std::make_unique<quarn::Mesh>();
            mesh->SetName(nodeNames[node]);
            if (node->mParent) mesh->SetParentName(nodeNames[node->mParent]);
            const bool animated = IsAnimated(node);
            // The keys are relative to the parent, hence Local and not Global. A node that does
            // not move gets a single key at 0.
            for (float t : animated ? m_times : std::vector<float>{0.0f})
                mesh->Transformation().AddKey(t, Local(node, t));
            // Shared by the parts of this node, so a bone that several of them use keeps one id.
            std::map<std::string, std::int32_t> boneIds;
            for (unsigned i = 0; i < node->mNumMeshes; ++i)
                AddSubMesh(*mesh, *m_source.mMeshes[node->mMeshes[i]], node, boneIds);
            scene.AddMesh(std::move(mesh));
        }
    }

    void AddSubMesh(quarn::Mesh& mesh, const aiMesh& source, const aiNode* node,
                    std::map<std::string, std::int32_t>& boneIds)
    {
        // The import sorts primitives by type, so a mesh without triangles holds only points or
        // lines and is left out whole, before anything is added to the skin.
        if (!(source.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {
            Report("point and line primitives (mesh " + Text(source.mName) + ")");
            return;
        }
        if (source.mNumAnimMeshes) Report("morph targets (mesh " + Text(source.mName) + ")");
        if (source.GetNumUVChannels() > 1) Report("texture coordinate sets beyond the first");
        const std::uint32_t n = source.mNumVertices;
        quarn::SubMeshFrame frame;
        std::int32_t format = 0;
        for (std::uint32_t v = 0; v < n; ++v) {
            // The frame's arrays are flat: vertex v has its position at 3v to 3v + 2 and its
            // texture coordinates at 2v and 2v + 1.
            frame.positions.insert(frame.positions.end(),
                                   {source.mVertices[v].x, source.mVertices[v].y, source.mVertices[v].z});
            if (source.HasNormals())
                frame.normals.insert(frame.normals.end(),
                                     {source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z});
            if (source.HasTextureCoords(0))
                frame.texCoords.insert(frame.texCoords.end(),
                                       {source.mTextureCoords[0][v].x, source.mTextureCoords[0][v].y});
            if (source.HasVertexColors(0)) {
                const aiColor4D& c = source.mColors[0][v];
                frame.colors.push_back(quarn::Color::Pack(c.r, c.g, c.b, c.a));
            }
        }
        // The format bits must match the arrays filled above, so they are set on the same
        // conditions.
        if (source.HasNormals()) format |= quarn::SubMesh::kNormalsPresent;
        if (source.HasTextureCoords(0)) format |= 0x100;
        if (source.HasVertexColors(0)) format |= quarn::SubMesh::kColorsPresent;
        std::vector<std::uint16_t> indices;
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            if (face.mNumIndices != 3) continue;
            // The cast loses nothing, because Convert limits a mesh to 65535 vertices and the
            // highest index is thus 65534.
            for (unsigned k = 0; k < 3; ++k)
                indices.push_back(std::uint16_t(face.mIndices[k]));
        }
        auto subMesh = std::make_unique<quarn::SubMesh>();
        const std::string material = source.mMaterialIndex < m_materialNames.size()
                                         ? m_materialNames[source.mMaterialIndex]
                                         : m_materialNames[0];
        subMesh->Assign(material, format, false, std::move(indices), {std::move(frame)});
        // Asks for the kind of the target mesh, not whether this part has bones: a part without
        // bones must still add its vertices to the skin, or the entries of later parts would move.
        if (auto* skinned = dynamic_cast<quarn::SkinnedMesh*>(&mesh))
            AddSkin(*skinned, source, node, boneIds);
        mesh.SubMeshes().push_back(std::move(subMesh));
    }

    // Appends this part's vertices to the skin and fills in their bones and weights. Bones new to
    // the node are added to the skeleton on the way.
    void AddSkin(quarn::SkinnedMesh& mesh, const aiMesh& source, const aiNode* node,
                 std::map<std::string, std::int32_t>& boneIds)
    {
        quarn::Skin& skin = mesh.GetSkin();
        // The skin numbers vertices through all parts of the mesh: after a part of 100 vertices,
        // vertex 7 of the next one is entry 107.
        const std::size_t first = skin.vertices.size();
        skin.vertices.resize(first + source.mNumVertices, quarn::Skin::Influences{});
        // How many influences each vertex of this part has so far, which is also the next free
        // place in its entry.
        std::vector<int> used(source.mNumVertices, 0);
        for (unsigned b = 0; b < source.mNumBones; ++b) {
            const aiBone& bone = *source.mBones[b];
            const std::string name = Text(bone.mName);
            auto it = boneIds.find(name);
            if (it == boneIds.end()) {
                // Ids count up from 0, so the next id equals the size of the map. The ids given
                // are 0 to kMaxBoneId; a bone beyond that is reported and its weights are passed
                // over.
                if (std::int32_t(boneIds.size()) > quarn::Skeleton::kMaxBoneId) {
                    Report("bones beyond the 48 a skinned mesh may have (" + name + ")");
                    continue;
                }
                // The size is read before the insertion, so the first bone gets id 0.
                it = boneIds.emplace(name, std::int32_t(boneIds.size())).first;
                AddBone(mesh, it->second, bone, node);
            }
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mVertexId >= source.mNumVertices) continue;
                int& count = used[weight.mVertexId];
                // The import already limits the weights of a vertex to kMaxInfluences; this test
                // keeps the write below within the entry in any case.
                if (count >= quarn::Skin::kMaxInfluences) continue;
                skin.vertices[first + weight.mVertexId][std::size_t(count++)] = {it->second, weight.mWeight};
            }
        }
    }

    // The bone's matrix moves a vertex of the mesh (in the mesh's own space) to where the
    // bone has it, still in the mesh's space: the instance's world matrix follows.
    void AddBone(quarn::SkinnedMesh& mesh, std::int32_t id, const aiBone& bone, const aiNode* meshNode)
    {
        quarn::SkeletonBone out;
        out.id = id;
        auto found = m_nodeByName.find(Text(bone.mName));
        const Matrix offset = FromAssimp(bone.mOffsetMatrix);
        for (float t : m_times) {
            const Matrix boneGlobal = found != m_nodeByName.end() ? Global(found->second, t) : Matrix{};
            // Read from the left: mesh space to bone space at rest, bone to world at time t, world
            // back to the mesh. With the mesh at the origin and a bone resting at x = 5, offset
            // moves by -5; when the bone reaches x = 7, the product moves the vertices by 2. The
            // mesh's matrix is taken at the same time because its node may move as well.
            out.keys.AddKey(t, offset * boneGlobal * Inverse(Global(meshNode, t)));
        }
        mesh.GetSkeleton().bones.push_back(std::move(out));
    }

    // Cameras get no parent here, so eye and target are carried to world space and keyed there, at
    // all sample times if the node or an ancestor moves and else once at 0.
    void BuildCameras(quarn::Scene& scene)
    {
        NameBook names;
        for (unsigned i = 0; i < m_source.mNumCameras; ++i) {
            const aiCamera& source = *m_source.mCameras[i];
            auto found = m_nodeByName.find(Text(source.mName));
            const aiNode* node = found == m_nodeByName.end() ? nullptr : found->second;
            auto camera = std::make_unique<quarn::Camera>();
            camera->SetName(names.Take(Text(source.mName), "camera"));
            // assimp gives half the angle, from the centre line to the side of the picture: 0.4
            // becomes 0.8 radians.
            camera->SetFov(2.0f * source.mHorizontalFOV);
            camera->SetNear(source.mClipPlaneNear);
            camera->SetFar(source.mClipPlaneFar);
            camera->SetAspect(source.mAspect);
            const Vec3 eye{source.mPosition.x, source.mPosition.y, source.mPosition.z};
            // mLookAt is used as a direction from the eye; adding it to the eye gives a point,
            // which can be transformed like one.
            const Vec3 at = quarn::math::Add(eye, {source.mLookAt.x, source.mLookAt.y, source.mLookAt.z});
            const Vec3 up{source.mUp.x, source.mUp.y, source.mUp.z};
            const bool animated = node && IsAnimated(node);
            bool rolled = false;
            std::vector<std::pair<float, float>> roll;
            for (float t : animated ? m_times : std::vector<float>{0.0f}) {
                const Matrix world = node ? Global(node, t) : Matrix{};
                const Vec3 e = quarn::math::TransformPoint(eye, world);
                const Vec3 a = quarn::math::TransformPoint(at, world);
                // Subtracting the transformed origin takes the translation out of a direction:
                // moved by (5, 0, 0), the up vector (0, 1, 0) becomes (5, 1, 0) and then (0, 1, 0)
                // again.
                const Vec3 u = quarn::math::Sub(quarn::math::TransformPoint(up, world),
                                                quarn::math::TransformPoint({}, world));
                camera->Position().AddKey(t, e);
                camera->Target().AddKey(t, a);
                // The roll that turns the upright look-at view into the camera's own up.
                const Matrix view = quarn::math::LookAtLH(e, a, {0, 1, 0});
                const Vec3 viewUp = quarn::math::Sub(quarn::math::TransformPoint(u, view),
                                                     quarn::math::TransformPoint({}, view));
                // Zero when the up vector points straight up in the view, positive when it leans
                // to the right: (0, 1) gives 0 and (1, 0) gives a quarter turn.
                const float angle = std::atan2(viewUp.x, viewUp.y);
                rolled |= std::fabs(angle) > 1e-4f;
                roll.emplace_back(t, angle);
            }
            // Roll keys are written only if some sample is rolled, but then for all samples, so
            // that the upright moments between are keyed as well. This is why the angles are
            // gathered first.
            if (rolled)
                for (const auto& [t, angle] : roll)
                    camera->Roll().AddKey(t, angle);
            scene.AddCamera(std::move(camera));
        }
        if (scene.Cameras().empty()) AddViewingCamera(scene);
    }

    // A model without camera gets one looking at all of it from the front.
    void AddViewingCamera(quarn::Scene& scene)
    {
        // Starts as an inside-out box, so the first vertex sets both corners.
        Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
        bool any = false;
        for (const aiNode* node : m_nodes) {
            // The box is taken from the pose at time 0, with the vertices moved by their node
            // alone and not by bones.
            const Matrix world = Global(node, 0);
            for (unsigned i = 0; i < node->mNumMeshes; ++i) {
                const aiMesh& mesh = *m_source.mMeshes[node->mMeshes[i]];
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    const Vec3 p = quarn::math::TransformPoint(
                        {mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z}, world);
                    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
                    any = true;
                }
            }
        }
        // Without vertices the inverted box would give a huge radius; a point at the origin takes
        // its place.
        if (!any) low = high = {};
        const Vec3 centre = quarn::math::Scale(quarn::math::Add(low, high), 0.5f);
        // Half the diagonal is the radius of a sphere around the box. The lower limit keeps eye
        // and target apart, and near and far as well, when the model is a single point.
        const float radius = std::max(quarn::math::Length(quarn::math::Sub(high, low)) * 0.5f, 1e-3f);
        auto camera = std::make_unique<quarn::Camera>();
        camera->SetName("<view>");
        camera->SetFov(0.8f);
        camera->SetNear(radius * 0.05f);
        camera->SetFar(radius * 10.0f);
        // A sphere fills an angle of 0.8 radians from a distance of radius / sin(0.4), about 2.57
        // radii, so 2.6 just holds it. It then lies between 1.6 and 3.6 radii from the eye, inside
        // the near and far limits of 0.05 and 10.
        camera->Position().AddKey(0, {centre.x, centre.y, centre.z - radius * 2.6f});
        camera->Target().AddKey(0, centre);
        scene.AddCamera(std::move(camera));
    }

    // Lights are placed in world space as their node stands at time 0. An animated node is
    // reported, and its light keeps that place.
    void BuildLights(quarn::Scene& scene)
    {
        NameBook names;
        for (unsigned i = 0; i < m_source.mNumLights; ++i) {
            const aiLight& source = *m_source.mLights[i];
            if (source.mType == aiLightSource_AMBIENT || source.mType == aiLightSource_AREA ||
                source.mType == aiLightSource_UNDEFINED) {
                Report("ambient, area and undefined lights (" + Text(source.mName) + ")");
                continue;
            }
            auto found = m_nodeByName.find(Text(source.mName));
            const aiNode* node = found == m_nodeByName.end() ? nullptr : found->second;
            if (node && IsAnimated(node))
                Report("light animation (" + Text(source.mName) + " stays where it starts)");
            const Matrix world = node ? Global(node, 0) : Matrix{};
            quarn::Light light;
            light.name = names.Take(Text(source.mName), "light");
            // The kinds refused above are gone by now, so the last case is left for point lights.
            light.type = source.mType == aiLightSource_DIRECTIONAL ? 3
                         : source.mType == aiLightSource_SPOT      ? 2
                                                                   : 1;
            light.diffuse = {source.mColorDiffuse.r, source.mColorDiffuse.g, source.mColorDiffuse.b, 1.0f};
            light.specular = {source.mColorSpecular.r, source.mColorSpecular.g, source.mColorSpecular.b,
                              1.0f};
            light.position = quarn::math::TransformPoint(
                {source.mPosition.x, source.mPosition.y, source.mPosition.z}, world);
            // The same subtraction as for a camera's up vector: the node's rotation and scaling
            // stay, its translation drops out. Scaling may change the length, hence the
            // normalising.
            const Vec3 d =
                quarn::math::Sub(quarn::math::TransformPoint(
                                     {source.mDirection.x, source.mDirection.y, source.mDirection.z}, world),
                                 quarn::math::TransformPoint({}, world));
            light.direction = quarn::math::Normalise(d);
            light.range = 1e6f;
            light.attenuation0 = source.mAttenuationConstant;
            light.attenuation1 = source.mAttenuationLinear;
            light.attenuation2 = source.mAttenuationQuadratic;
            light.theta = source.mAngleInnerCone * 2;
            light.phi = source.mAngleOuterCone * 2;
            scene.Lights().push_back(light);
        }
    }

    // Owned by the importer in Convert.
    const aiScene& m_source;
    std::filesystem::path m_model;
    const aiAnimation* m_pAnimation = nullptr;
    double m_fTicksPerSecond = 25.0;
    // Sample times in seconds, rising from 0, shared by meshes, bones and cameras so that their
    // keys fall on the same moments.
    std::vector<float> m_times;
    // The first animation's channels by node name; empty without animation, which makes IsAnimated
    // false for any node.
    std::map<std::string, const aiNodeAnim*> m_channels;
    std::vector<const aiNode*> m_nodes;
    // Finds nodes by the model's own names, not the unique ones that BuildMeshes gives out, since
    // bones, cameras and lights refer to the former.
    std::map<std::string, const aiNode*> m_nodeByName;
    std::vector<std::string> m_materialNames;
    std::vector<std::string> m_unsupported;
};

} // namespace

// Throws std::runtime_error with assimp's message when the model cannot be read, has no root node
// or is marked incomplete, as assimp does for files without meshes.
Conversion ModelConverter::Convert(const std::filesystem::path& model)
{
    // Owns the aiScene and frees it when it goes, so it must live until Build has returned.
    Assimp::Importer importer;
    // Split meshes stay within what 16-bit indices reach; left-handed like the engine.
    importer.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, 65535);
    // Both properties steer post-processing steps that run inside ReadFile, so they have to be set
    // before it.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, quarn::Skin::kMaxInfluences);
    const aiScene* source = importer.ReadFile(
        model.string(), aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices |
                            aiProcess_SplitLargeMeshes | aiProcess_LimitBoneWeights | aiProcess_SortByPType |
                            aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure);
    if (!source || !source->mRootNode || (source->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        throw std::runtime_error(model.string() + ": cannot convert: " + importer.GetErrorString());
    return Builder(*source, model).Build();
}

} // namespace pallomir::scene
