// Reader of the skeleton JSON subset: skeleton header, bones, slots, skins (object form: skin name ->
// slot name -> attachment key -> attachment), events and animations with rotate, translate, scale,
// attachment, colour and event timelines. Curves are "stepped" or a four-number bezier array. Linked
// meshes are resolved after every skin is read, because their parent may sit in a later skin.
#include "platform/skeleton/SkeletonJson.h"

#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/CheckedCast.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine
{

namespace
{

const char* const kVersion = "3.7";

Color4F parseColor(const char* text, const Color4F& fallback)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length != 6 && length != 8)
        return fallback;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < length / 2; ++i)
    {
        char pair[3] = {text[i * 2], text[i * 2 + 1], '\0'};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        if (end != pair + 2)
            return fallback;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    return Color4F(channels[0], channels[1], channels[2], channels[3]);
}

std::vector<float> readFloats(const JsonItem* array)
{
    std::vector<float> values;
    if (!array)
        return values;
    values.reserve(array->getChildren().size());
    for (const JsonItem& item : array->getChildren())
        values.push_back(item.getFloat());
    return values;
}

Curve readCurve(const JsonItem& key)
{
    Curve curve;
    const JsonItem* item = key.find("curve");
    if (!item)
        return curve;
    if (item->getKind() == JsonKind::String && item->getText() == "stepped")
        curve.kind = Curve::Kind::Stepped;
    else if (item->isArray() && item->getChildCount() == 4)
    {
        curve.kind = Curve::Kind::Bezier;
        curve.cx1 = item->getChild(0)->getFloat();
        curve.cy1 = item->getChild(1)->getFloat();
        curve.cx2 = item->getChild(2)->getFloat();
        curve.cy2 = item->getChild(3)->getFloat();
    }
    return curve;
}

// Splits the format's vertex list: plain x, y pairs when it holds exactly two floats per vertex, else
// the weighted form (bone count, then bone index, x, y, weight per bone). A list that cannot hold
// `vertexCount` vertices, or whose counts or bone indices are no integers, is refused with a log line:
// the attachment keeps no vertices.
void readVertices(const JsonItem& map, int vertexCount, VertexAttachment& attachment)
{
    std::vector<float> values = readFloats(map.find("vertices"));
    // Every vertex takes at least one value (a weighted vertex on no bone), which also keeps the doubled
    // count inside int's range.
    if (vertexCount < 0 || static_cast<size_t>(vertexCount) > values.size())
    {
        ENGINE_LOG("SkeletonJson: %s: %d vertices in %zu values refused", attachment.getName().c_str(),
                   vertexCount, values.size());
        attachment.setVertices({}, {}, 0);
        return;
    }
    const int worldLength = vertexCount * 2;
    if (static_cast<int>(values.size()) == worldLength)
    {
        attachment.setVertices({}, std::move(values), worldLength);
        return;
    }
    std::vector<int> bones;
    std::vector<float> weighted;
    for (size_t i = 0; i < values.size();)
    {
        int count = 0;
        if (!toInt(values[i++], count) || count < 0)
        {
            ENGINE_LOG("SkeletonJson: %s: bad bone count in weighted vertices, vertices refused",
                       attachment.getName().c_str());
            attachment.setVertices({}, {}, 0);
            return;
        }
        bones.push_back(count);
        for (int n = 0; n < count && i + 3 < values.size(); ++n)
        {
            int bone = 0;
            if (!toInt(values[i], bone))
            {
                ENGINE_LOG("SkeletonJson: %s: bad bone index in weighted vertices, vertices refused",
                           attachment.getName().c_str());
                attachment.setVertices({}, {}, 0);
                return;
            }
            bones.push_back(bone);
            weighted.push_back(values[i + 1]);
            weighted.push_back(values[i + 2]);
            weighted.push_back(values[i + 3]);
            i += 4;
        }
    }
    attachment.setVertices(std::move(bones), std::move(weighted), worldLength);
}

// Vertex indices in threes. A triangle with an index that is no integer in 0..65535 is left out, with
// one log line for the mesh.
std::vector<unsigned short> readTriangles(const JsonItem* array, const std::string& name)
{
    const std::vector<float> values = readFloats(array);
    std::vector<unsigned short> triangles;
    triangles.reserve(values.size());
    bool isAnyLeftOut = false;
    for (size_t first = 0; first < values.size(); first += 3)
    {
        const size_t end = std::min(first + 3, values.size());
        unsigned short corners[3] = {0, 0, 0};
        bool isGood = true;
        for (size_t i = first; i < end && isGood; ++i)
        {
            int index = -1;
            isGood = toInt(values[i], index) && index >= 0 && index <= 0xFFFF;
            corners[i - first] = static_cast<unsigned short>(isGood ? index : 0);
        }
        if (isGood)
            triangles.insert(triangles.end(), corners, corners + (end - first));
        isAnyLeftOut = isAnyLeftOut || !isGood;
    }
    if (isAnyLeftOut)
        ENGINE_LOG("SkeletonJson: mesh %s: triangles with a bad vertex index left out", name.c_str());
    return triangles;
}

struct PendingLink
{
    MeshAttachment* mesh;
    int slotIndex;
    std::string skin;
    std::string parent;
};

// One skin entry. Null either for a type outside the subset (logged) or for a region the atlas lacks
// (`error` says which). A linked mesh is queued in `links` to be tied to its parent later.
std::unique_ptr<Attachment> readAttachment(const AttachmentLoader& loader, const JsonItem& map, int slotIndex,
                                           std::vector<PendingLink>& links, std::string& error)
{
    const std::string name = map.getString("name", map.getKey().c_str());
    const std::string path = map.getString("path", name.c_str());
    const std::string type = map.getString("type", "region");
    const Color4F color = parseColor(map.getString("color", nullptr), Color4F());
    if (type == "region")
    {
        auto region = loader.newRegionAttachment(name, path);
        if (!region)
            error = "region not found: " + path;
        else
        {
            region->setColor(color);
            region->setPlacement(map.getFloat("x", 0.0f), map.getFloat("y", 0.0f), map.getFloat("rotation", 0.0f),
                                 map.getFloat("scaleX", 1.0f), map.getFloat("scaleY", 1.0f),
                                 map.getFloat("width", 32.0f), map.getFloat("height", 32.0f));
        }
        return region;
    }
    if (type == "mesh" || type == "linkedmesh")
    {
        auto mesh = loader.newMeshAttachment(name, path);
        if (!mesh)
        {
            error = "region not found: " + path;
            return nullptr;
        }
        mesh->setColor(color);
        mesh->setSize(map.getFloat("width", 0.0f), map.getFloat("height", 0.0f));
        if (type == "linkedmesh")
        {
            links.push_back({mesh.get(), slotIndex, map.getString("skin", "default"), map.getString("parent", "")});
            return mesh;
        }
        std::vector<float> uvs = readFloats(map.find("uvs"));
        readVertices(map, static_cast<int>(uvs.size() / 2), *mesh);
        mesh->setTriangles(readTriangles(map.find("triangles"), name));
        mesh->setRegionUVs(std::move(uvs));
        return mesh;
    }
    if (type == "boundingbox")
    {
        auto box = loader.newBoundingBoxAttachment(name);
        readVertices(map, map.getInt("vertexCount", 0), *box);
        return box;
    }
    ENGINE_LOG("SkeletonJson: attachment type %s not supported (%s)", type.c_str(), name.c_str());
    return nullptr;
}

// Adds to the skin; a key the slot already holds is replaced by the later attachment, with a log line.
// A pending link of the replaced mesh is dropped first, since the link would write into it once freed.
void replaceAttachment(Skin& skin, int slotIndex, const std::string& slotName, const std::string& key,
                       std::unique_ptr<Attachment> attachment, std::vector<PendingLink>& links)
{
    if (const Attachment* earlier = skin.getAttachment(slotIndex, key))
    {
        ENGINE_LOG("SkeletonJson: skin %s slot %s: attachment %s repeated, the later one kept",
                   skin.getName().c_str(), slotName.c_str(), key.c_str());
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [earlier](const PendingLink& link) { return link.mesh == earlier; }),
                    links.end());
    }
    skin.addAttachment(slotIndex, key, std::move(attachment));
}

} // namespace

void SkeletonJson::setError(const std::string& text)
{
    if (m_error.empty())
        m_error = text;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const char* json, size_t length)
{
    m_error.clear();
    std::string parseError;
    std::unique_ptr<JsonItem> root = JsonItem::parse(json, length, &parseError);
    if (!root || !root->isObject())
    {
        setError(root ? "root is not an object" : "invalid json: " + parseError);
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();

    if (const JsonItem* header = root->find("skeleton"))
    {
        data->m_version = header->getString("spine", "");
        data->m_width = header->getFloat("width", 0.0f);
        data->m_height = header->getFloat("height", 0.0f);
        if (!data->m_version.empty() && data->m_version.compare(0, std::strlen(kVersion), kVersion) != 0)
            ENGINE_LOG("SkeletonJson: version %s read as %s", data->m_version.c_str(), kVersion);
    }

    if (const JsonItem* bones = root->find("bones"))
    {
        for (const JsonItem& map : bones->getChildren())
        {
            BoneData bone;
            bone.name = map.getString("name", "");
            bone.index = static_cast<int>(data->m_bones.size());
            const char* parent = map.getString("parent", nullptr);
            if (parent)
            {
                bone.parent = data->findBoneIndex(parent);
                if (bone.parent < 0)
                {
                    setError(std::string("parent bone not found: ") + parent);
                    return nullptr;
                }
            }
            bone.length = map.getFloat("length", 0.0f);
            bone.x = map.getFloat("x", 0.0f);
            bone.y = map.getFloat("y", 0.0f);
            bone.rotation = map.getFloat("rotation", 0.0f);
            bone.scaleX = map.getFloat("scaleX", 1.0f);
            bone.scaleY = map.getFloat("scaleY", 1.0f);
            bone.shearX = map.getFloat("shearX", 0.0f);
            bone.shearY = map.getFloat("shearY", 0.0f);
            const char* transform = map.getString("transform", "normal");
            if (std::strcmp(transform, "normal") != 0)
                ENGINE_LOG("SkeletonJson: bone %s: transform %s not supported", bone.name.c_str(), transform);
            data->m_bones.push_back(bone);
        }
    }

    if (const JsonItem* slots = root->find("slots"))
    {
        for (const JsonItem& map : slots->getChildren())
        {
            SlotData slot;
            slot.name = map.getString("name", "");
            slot.index = static_cast<int>(data->m_slots.size());
            const char* boneName = map.getString("bone", "");
            slot.bone = data->findBoneIndex(boneName);
            if (slot.bone < 0)
            {
                setError(std::string("slot bone not found: ") + boneName);
                return nullptr;
            }
            slot.color = parseColor(map.getString("color", nullptr), Color4F());
            slot.attachmentName = map.getString("attachment", "");
            const std::string blend = map.getString("blend", "normal");
            if (blend == "additive")
                slot.blendMode = BlendMode::Additive;
            else if (blend == "multiply" || blend == "screen")
            {
                slot.blendMode = blend == "multiply" ? BlendMode::Multiply : BlendMode::Screen;
                ENGINE_LOG("SkeletonJson: slot %s: blend %s drawn as normal", slot.name.c_str(), blend.c_str());
            }
            if (map.find("dark"))
                ENGINE_LOG("SkeletonJson: slot %s: dark colour not supported", slot.name.c_str());
            data->m_slots.push_back(slot);
        }
    }

    for (const char* constraint : {"ik", "transform", "path"})
    {
        const JsonItem* item = root->find(constraint);
        if (item && item->getChildCount() > 0)
            ENGINE_LOG("SkeletonJson: %s constraints not supported", constraint);
    }

    std::vector<PendingLink> links;
    if (const JsonItem* skins = root->find("skins"))
    {
        for (const JsonItem& skinMap : skins->getChildren())
        {
            auto skin = std::make_unique<Skin>(skinMap.getKey());
            for (const JsonItem& slotMap : skinMap.getChildren())
            {
                const int slotIndex = data->findSlotIndex(slotMap.getKey());
                if (slotIndex < 0)
                {
                    setError("skin slot not found: " + slotMap.getKey());
                    continue;
                }
                for (const JsonItem& map : slotMap.getChildren())
                {
                    std::string error;
                    std::unique_ptr<Attachment> attachment = readAttachment(*m_loader, map, slotIndex, links, error);
                    if (attachment)
                        replaceAttachment(*skin, slotIndex, slotMap.getKey(), map.getKey(), std::move(attachment),
                                          links);
                    if (!error.empty())
                        setError(error);
                }
            }
            if (skin->getName() == "default")
                data->m_defaultSkin = skin.get();
            data->m_skins.push_back(std::move(skin));
        }
    }
    for (const PendingLink& link : links)
    {
        const Skin* skin = data->findSkin(link.skin);
        const Attachment* parent = skin ? skin->getAttachment(link.slotIndex, link.parent) : nullptr;
        if (!parent || parent->getType() != AttachmentType::Mesh)
        {
            setError("parent mesh not found: " + link.parent);
            continue;
        }
        link.mesh->setParentMesh(*static_cast<const MeshAttachment*>(parent));
    }

    if (const JsonItem* events = root->find("events"))
    {
        for (const JsonItem& map : events->getChildren())
        {
            auto event = std::make_unique<EventData>();
            event->name = map.getKey();
            event->intValue = map.getInt("int", 0);
            event->floatValue = map.getFloat("float", 0.0f);
            event->stringValue = map.getString("string", "");
            data->m_events.push_back(std::move(event));
        }
    }

    if (const JsonItem* animations = root->find("animations"))
    {
        for (const JsonItem& map : animations->getChildren())
            data->m_animations.push_back(readAnimation(map, *data));
    }
    return data;
}

std::unique_ptr<Animation> SkeletonJson::readAnimation(const JsonItem& map, const SkeletonData& data)
{
    std::vector<Timeline> timelines;
    float duration = 0.0f;
    auto readKeys = [&duration](const JsonItem& keys, Timeline& timeline, auto&& readValues) {
        for (const JsonItem& key : keys.getChildren())
        {
            const float time = key.getFloat("time", 0.0f);
            timeline.times.push_back(time);
            timeline.curves.push_back(readCurve(key));
            readValues(key, timeline);
            duration = std::max(duration, time);
        }
    };

    // Bone and slot sections share one shape: target name -> timeline kind -> keys.
    auto readSection = [&](const char* section, bool isBones, auto&& readTimeline) {
        const JsonItem* targets = map.find(section);
        if (!targets)
            return;
        for (const JsonItem& targetMap : targets->getChildren())
        {
            const std::string& name = targetMap.getKey();
            const int index = isBones ? data.findBoneIndex(name) : data.findSlotIndex(name);
            if (index < 0)
            {
                setError(std::string("animation ") + section + " target not found: " + name);
                continue;
            }
            for (const JsonItem& keys : targetMap.getChildren())
            {
                Timeline timeline;
                timeline.target = index;
                if (!readTimeline(keys, timeline))
                {
                    ENGINE_LOG("SkeletonJson: %s timeline not supported (%s)", keys.getKey().c_str(),
                               map.getKey().c_str());
                    continue;
                }
                timelines.push_back(std::move(timeline));
            }
        }
    };
    readSection("bones", true, [&readKeys](const JsonItem& keys, Timeline& timeline) {
        const std::string& kind = keys.getKey();
        if (kind == "rotate")
        {
            timeline.type = TimelineType::Rotate;
            readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                t.values.push_back(key.getFloat("angle", 0.0f));
            });
            return true;
        }
        if (kind != "translate" && kind != "scale")
            return false;
        const float fallback = kind == "scale" ? 1.0f : 0.0f;
        timeline.type = kind == "scale" ? TimelineType::Scale : TimelineType::Translate;
        readKeys(keys, timeline, [fallback](const JsonItem& key, Timeline& t) {
            t.values.push_back(key.getFloat("x", fallback));
            t.values.push_back(key.getFloat("y", fallback));
        });
        return true;
    });
    readSection("slots", false, [&readKeys](const JsonItem& keys, Timeline& timeline) {
        const std::string& kind = keys.getKey();
        if (kind == "attachment")
        {
            timeline.type = TimelineType::Attachment;
            readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                t.attachmentNames.push_back(key.getString("name", ""));
            });
            return true;
        }
        if (kind != "color")
            return false;
        timeline.type = TimelineType::Color;
        readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
            const Color4F color = parseColor(key.getString("color", nullptr), Color4F());
            t.values.insert(t.values.end(), {color.r, color.g, color.b, color.a});
        });
        return true;
    });

    if (const JsonItem* events = map.find("events"))
    {
        Timeline timeline;
        timeline.type = TimelineType::Event;
        for (const JsonItem& key : events->getChildren())
        {
            const EventData* eventData = data.findEvent(key.getString("name", ""));
            if (!eventData)
            {
                setError(std::string("event not found: ") + key.getString("name", ""));
                continue;
            }
            Event event;
            event.data = eventData;
            event.time = key.getFloat("time", 0.0f);
            event.intValue = key.getInt("int", eventData->intValue);
            event.floatValue = key.getFloat("float", eventData->floatValue);
            event.stringValue = key.getString("string", eventData->stringValue.c_str());
            timeline.times.push_back(event.time);
            duration = std::max(duration, event.time);
            timeline.events.push_back(std::move(event));
        }
        timelines.push_back(std::move(timeline));
    }

    for (const char* unsupported : {"drawOrder", "deform", "ik", "transform", "paths"})
    {
        const JsonItem* item = map.find(unsupported);
        if (item && item->getChildCount() > 0)
            ENGINE_LOG("SkeletonJson: %s timelines not supported (%s)", unsupported, map.getKey().c_str());
    }
    return std::make_unique<Animation>(map.getKey(), std::move(timelines), duration);
}

} // namespace engine
