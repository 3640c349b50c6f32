/*
 * Builds the table of shader pairs once, on first use, and looks entries up in it by vertex
 * program name. The four families supply entries in their own order; Collect rearranges them to
 * follow kOrder, which decides both which pairs enter the table and where.
 */
#include "engine/material/BuiltInShaderTable.h"

#include <map>
#include <utility>

namespace quarn {

namespace {

// The order of registration.
const char* const kOrder[] = {
    "bump_specular.vsh",
    "amb_diffuse_3_lights_no_tex.vsh",
    "amb_diffuse_1_light.vsh",
    "amb_diffuse.vsh",
    "amb_diffuse_skinned.vsh",
    "amb_diffuse_perpixel.vsh",
    "blur20.vsh",
    "amb_diffuse_5_lights.vsh",
    "envmap_specular.vsh",
    "fake_bump_env_diffuse.vsh",
    "amb_diffuse_4_lights.vsh",
    "specular.vsh",
    "amb_diffuse_2_lights.vsh",
    "amb_diffuse_3_lights.vsh",
    "bump_diffuse.vsh",
    "envmap.vsh",
    "diffuse.vsh",
    "alphamap.vsh",
    "bump_diffuse_specular.vsh",
    "bump.vsh",
    "shadowvolume.vsh",
    "amb_diffuse_5_lights_no_tex.vsh",
    "diffuse_specular.vsh",
    "amb_diffuse_1_light_no_tex.vsh",
    "bump_env.vsh",
    "alphamap_notex.vsh",
    "ambient.vsh",
    "glare.vsh",
    "amb_diffuse_2_lights_no_tex.vsh",
    "envmap_diffuse_specular.vsh",
    "blur.vsh",
    "envmap_diffuse.vsh",
    "amb_diffuse_perpixel_tex.vsh",
    "amb_diffuse_4_lights_no_tex.vsh",
};

std::vector<BuiltInShaderInfo> Collect()
{
    std::map<std::string, BuiltInShaderInfo> byName;
    // emplace keeps the first entry under a name, so a duplicate from a later family would be
    // dropped.
    for (auto family : {LightingShaders, BumpShaders, EnvironmentShaders, PostProcessingShaders})
        for (BuiltInShaderInfo& info : family())
            byName.emplace(info.vertexName, std::move(info));
    std::vector<BuiltInShaderInfo> table;
    // Entries are moved out of the map, so a name listed twice would give a second entry without
    // its inputs. A name that no family supplies is skipped.
    for (const char* name : kOrder) {
        auto it = byName.find(name);
        if (it != byName.end()) table.push_back(std::move(it->second));
    }
    return table;
}

} // namespace

const std::vector<BuiltInShaderInfo>& BuiltInShaders()
{
    // The table is not changed after this, so pointers from FindBuiltInShader stay valid until
    // static objects are destroyed at exit.
    static const std::vector<BuiltInShaderInfo> table = Collect();
    return table;
}

const BuiltInShaderInfo* FindBuiltInShader(const std::string& vertexName)
{
    for (const BuiltInShaderInfo& info : BuiltInShaders())
        if (vertexName == info.vertexName) return &info;
    return nullptr;
}

} // namespace quarn
