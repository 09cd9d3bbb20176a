// Reader of skeleton JSON as written by the 3.4 to 3.8 exports. Two forms of the same data exist: the
// older one keeps skins as an object (skin name -> slot name -> attachment key -> attachment) and curves
// as "stepped" or a four-number array; the newer one keeps skins as an array of named objects (with
// "attachments", and the skin's own bones and constraints) and a bezier curve as the number cx1 plus
// "c2", "c3", "c4" on the key. Each place that differs reads both, so one reader serves every version.
// Linked meshes are resolved after every skin is read, because their parent may sit in a later skin;
// deform timelines name attachments, so animations are read last.
#include "platform/skeleton/SkeletonJson.h"

#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/CheckedCast.h"
#include "platform/skeleton/ClippingAttachment.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/PathAttachment.h"
#include "platform/skeleton/PointAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>

namespace engine
{

namespace
{

// Versions whose files this reader follows; others are read the same way, with a log line.
const char* const kVersions[] = {"3.4", "3.5", "3.6", "3.7", "3.8"};

// Reads RRGGBB or RRGGBBAA in hex as channels in 0..1: "ff8000" gives 1, 0.502, 0 and alpha 1.
// Null, another length or a pair that is no hex number gives the whole fallback, not a partly read
// colour.
Color4F parseColor(const char* text, const Color4F& fallback)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length != 6 && length != 8)
        return fallback;
    // Starting at 1 leaves the alpha full when the text has only six digits.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < length / 2; ++i)
    {
        char pair[3] = {text[i * 2], text[i * 2 + 1], '\0'};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        // strtol stops at the first character it cannot use, so "0g" ends one place early and "g0"
        // does not advance at all; both are refused here.
        if (end != pair + 2)
            return fallback;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    return Color4F(channels[0], channels[1], channels[2], channels[3]);
}

// An absent array gives an empty list, so callers test sizes and need no null check of their own.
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

// The control x values must stay in 0..1 for the curve to be a function of time.
float clampUnit(float value)
{
    // NaN is tested first because each comparison with it is false, so std::max and std::min would
    // pass it through unchanged. Otherwise -0.2 becomes 0 and 1.3 becomes 1.
    return std::isnan(value) ? 0.0f : std::min(std::max(value, 0.0f), 1.0f);
}

Curve makeBezier(float cx1, float cy1, float cx2, float cy2)
{
    Curve curve;
    curve.kind = Curve::Kind::Bezier;
    curve.cx1 = clampUnit(cx1);
    // The y values are stored as given: one outside 0..1 overshoots the values of the two keys,
    // which is a valid easing.
    curve.cy1 = cy1;
    curve.cx2 = clampUnit(cx2);
    curve.cy2 = cy2;
    return curve;
}

// "stepped", [cx1, cy1, cx2, cy2], or cx1 as a number with "c2", "c3", "c4" beside it on the key (the
// newer form leaves out c2 = 0, c3 = 1, c4 = 1). Anything else is logged and read as linear.
Curve readCurve(const JsonItem& key, const std::string& where)
{
    const JsonItem* item = key.find("curve");
    // A key without a curve is the ordinary linear case, so nothing is logged.
    if (!item)
        return Curve();
    if (item->getKind() == JsonKind::String && item->getText() == "stepped")
    {
        Curve curve;
        curve.kind = Curve::Kind::Stepped;
        return curve;
    }
    // A key with "curve" 0.25 and "c3" 0.75 gives the control points (0.25, 0) and (0.75, 1).
    if (item->getKind() == JsonKind::Number)
        return makeBezier(item->getFloat(), key.getFloat("c2", 0.0f), key.getFloat("c3", 1.0f),
                          key.getFloat("c4", 1.0f));
    if (item->isArray() && item->getChildCount() == 4)
        return makeBezier(item->getChild(0)->getFloat(), item->getChild(1)->getFloat(), item->getChild(2)->getFloat(),
                          item->getChild(3)->getFloat());
    ENGINE_LOG("SkeletonJson: %s: curve not understood, read as linear", where.c_str());
    return Curve();
}

// Picks the form by whether "transform" is present; when it is, the two older flags are not looked
// at. An unknown mode costs the bone only its mode, not the load.
TransformMode readTransformMode(const JsonItem& map, const std::string& boneName)
{
    // The oldest form has two flags instead of the mode.
    if (!map.find("transform"))
    {
        // An absent flag counts as inheriting, so a bone with neither flag comes out as normal.
        // Only rotation off gives noRotationOrReflection, only scale off gives noScale, and both
        // off leaves the translation alone.
        const bool inheritsRotation = map.getBool("inheritRotation", true);
        const bool inheritsScale = map.getBool("inheritScale", true);
        if (!inheritsRotation && !inheritsScale)
            return TransformMode::OnlyTranslation;
        if (!inheritsRotation)
            return TransformMode::NoRotationOrReflection;
        return inheritsScale ? TransformMode::Normal : TransformMode::NoScale;
    }
    const std::string mode = map.getString("transform", "normal");
    static const std::pair<const char*, TransformMode> kModes[] = {
        {"normal", TransformMode::Normal},
        {"onlyTranslation", TransformMode::OnlyTranslation},
        {"noRotationOrReflection", TransformMode::NoRotationOrReflection},
        {"noScale", TransformMode::NoScale},
        {"noScaleOrReflection", TransformMode::NoScaleOrReflection},
    };
    for (const auto& each : kModes)
    {
        if (mode == each.first)
            return each.second;
    }
    ENGINE_LOG("SkeletonJson: bone %s: transform %s unknown, read as normal", boneName.c_str(), mode.c_str());
    return TransformMode::Normal;
}

// Slot indices in the order a draw-order key draws them. `offsets` moves named slots from their setup place
// by a signed distance; the other slots keep their setup order in the places left. Empty (with a log line)
// when a slot is unknown, listed out of setup order, or moved outside the list.
std::vector<int> readDrawOrder(const JsonItem& offsets, const SkeletonData& data)
{
    const int slotCount = static_cast<int>(data.getSlots().size());
    // One element per place in the draw order, holding a slot index; -1 marks a place not taken
    // yet.
    std::vector<int> order(static_cast<size_t>(slotCount), -1);
    std::vector<int> unchanged;
    unchanged.reserve(static_cast<size_t>(slotCount));
    // The next setup index not yet dealt with. Each index below it is already either placed in
    // `order` or listed in `unchanged`, so at the end the places left free are exactly as many as
    // the unchanged slots.
    int original = 0;
    for (const JsonItem& entry : offsets.getChildren())
    {
        const char* slotName = entry.getString("slot", "");
        const int slotIndex = data.findSlotIndex(slotName);
        int offset = 0;
        const bool isOffsetGood = toInt(entry.getFloat("offset", 0.0f), offset);
        // One test covers several cases: an unknown slot is -1, which is below any `original`, and
        // a slot that is repeated or listed too late has an index that `original` has already
        // passed.
        if (slotIndex < original || !isOffsetGood)
        {
            ENGINE_LOG("SkeletonJson: draw order: slot %s unknown, repeated or badly moved", slotName);
            return {};
        }
        // Slots skipped over by the entries have no offset of their own; they wait here in setup
        // order.
        while (original != slotIndex)
            unchanged.push_back(original++);
        // After the loop above, `original` equals slotIndex, so the offset counts from the slot's
        // setup place. Two slots sent to the same place are refused as well, since the second
        // would overwrite the first.
        const long place = static_cast<long>(original) + offset;
        if (place < 0 || place >= slotCount || order[static_cast<size_t>(place)] != -1)
        {
            ENGINE_LOG("SkeletonJson: draw order: slot %s moved outside the slots", slotName);
            return {};
        }
        order[static_cast<size_t>(place)] = original++;
    }
    while (original < slotCount)
        unchanged.push_back(original++);
    // Fill the places left from the back, so the unmoved slots keep their setup order.
    for (int place = slotCount - 1; place >= 0; --place)
    {
        if (order[static_cast<size_t>(place)] == -1)
        {
            // With four slots and slot 3 moved by -2, slot 3 takes place 1 and 0, 1, 2 are
            // unchanged. Going backwards, place 3 takes slot 2, place 2 takes slot 1 and place 0
            // takes slot 0, which gives 0, 3, 1, 2.
            order[static_cast<size_t>(place)] = unchanged.back();
            unchanged.pop_back();
        }
    }
    return order;
}

// The latest "time" anywhere under an animation: its length covers every timeline it holds, also those
// this reader leaves out.
float latestTime(const JsonItem& item)
{
    // Walks the JSON tree depth first and does not rely on key order. Starting at 0 makes an
    // animation without keys, or with negative times alone, zero long.
    float latest = 0.0f;
    for (const JsonItem& child : item.getChildren())
    {
        // The number test matters: a bone or slot may itself be named "time", and its value is
        // then an object to descend into, not a time.
        if (child.getKey() == "time" && child.getKind() == JsonKind::Number)
            latest = std::max(latest, child.getFloat());
        else if (child.isArray() || child.isObject())
            latest = std::max(latest, latestTime(child));
    }
    return latest;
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
    // The format has no flag for the weighted form, so the length decides. Four plain vertices
    // take 8 values, while four vertices on one bone each take 4 x (1 + 4) = 20.
    if (static_cast<int>(values.size()) == worldLength)
    {
        attachment.setVertices({}, std::move(values), worldLength);
        return;
    }
    // The weighted list is split in two: integers in `bones`, floats in `weighted`. The values 2,
    // 0, 10, 5, 0.5, 1, -3, 4, 0.5 describe one vertex on two bones and give bones 2, 0, 1 and
    // weighted 10, 5, 0.5, -3, 4, 0.5.
    std::vector<int> bones;
    std::vector<float> weighted;
    // The header has no step because the body moves `i` itself: by one for a bone count and by
    // four for a bone entry.
    for (size_t i = 0; i < values.size();)
    {
        int count = 0;
        // The count decides where the next vertex starts, so after a bad one nothing later in the
        // list can be placed. That is why the whole list is refused and not just this vertex.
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
    // The length passed is that of the computed x, y pairs, two per vertex, and not the length of
    // either stored list.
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
    // Goes by whole triangles so that a bad index removes its two companions too; dropping the
    // index alone would shift every later corner into the wrong triangle. The list 0, 1, 2, 2, -1,
    // 0 keeps just 0, 1, 2.
    for (size_t first = 0; first < values.size(); first += 3)
    {
        // A list whose length is no multiple of three ends in a short group of one or two indices,
        // which is copied at its own length.
        const size_t end = std::min(first + 3, values.size());
        unsigned short corners[3] = {0, 0, 0};
        bool isGood = true;
        for (size_t i = first; i < end && isGood; ++i)
        {
            int index = -1;
            // The order of the tests matters: `index` is compared only after the conversion
            // succeeded. The range is that of unsigned short; whether the mesh has such a vertex
            // is tested when the triangles are drawn.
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

// One deform key as the values the timeline keeps: the deformed vertices of an unweighted attachment, the
// x, y offsets per bone entry of a weighted one. "vertices" starts at "offset"; what it does not cover
// stays at the setup values. A list reaching past the attachment is cut, with a log line.
void readDeformKey(const JsonItem& key, const VertexAttachment& attachment, const std::string& animation,
                   std::vector<float>& out)
{
    const size_t length = static_cast<size_t>(attachment.getDeformLength());
    // Keys lie one after another in `out`, so this key begins where the previous one ended and the
    // earlier values must stay untouched.
    const size_t first = out.size();
    // A weighted attachment stores pure offsets and starts from zeros. An unweighted one starts
    // from its setup vertices, so adding the offsets below gives finished positions.
    if (attachment.isWeighted())
        out.resize(first + length, 0.0f);
    else
        out.insert(out.end(), attachment.getVertices().begin(), attachment.getVertices().end());
    const std::vector<float> offsets = readFloats(key.find("vertices"));
    int start = 0;
    // A bad offset is set to the end of the values, so the loop below adds nothing and the key
    // keeps the setup shape.
    if (!toInt(key.getFloat("offset", 0.0f), start) || start < 0)
        start = static_cast<int>(length);
    const size_t begin = static_cast<size_t>(start);
    if (begin + offsets.size() > length && !offsets.empty())
        ENGINE_LOG("SkeletonJson: %s: deform of %s reaches past its vertices, cut", animation.c_str(),
                   attachment.getName().c_str());
    // With 8 values, an offset of 4 and six numbers in the key, the first four land on values 4 to
    // 7 and the last two are dropped.
    for (size_t i = 0; i < offsets.size() && begin + i < length; ++i)
        out[first + begin + i] += offsets[i];
}

// A constraint's bone names as indices; false when one is missing (its index reads -1).
bool readBoneNames(const JsonItem* names, const SkeletonData& data, std::vector<int>& bones)
{
    // An absent or empty list also counts as good and leaves `bones` empty, so callers test for
    // emptiness separately. They must look at the result before using the indices, as a missing
    // bone is stored as -1.
    bool isGood = true;
    for (const JsonItem& bone : names ? names->getChildren() : JsonChildren(nullptr, 0))
    {
        const int index = bone.getKind() == JsonKind::String ? data.findBoneIndex(bone.getText()) : -1;
        isGood = isGood && index >= 0;
        bones.push_back(index);
    }
    return isGood;
}

// What is needed to tie a linked mesh to its parent once the skins are all read. The parent is
// looked up by skin name and attachment key in the same slot as the linked mesh.
struct PendingLink
{
    // Borrowed. The mesh is owned through a unique_ptr that is moved into its skin, and such a
    // move leaves the mesh at its address.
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
    // The defaults form a chain: the key stands in for an absent name, and the name for an absent
    // path. A key "head" with the name "head-a" and no path looks up the region "head-a".
    const std::string name = map.getString("name", map.getKey().c_str());
    const std::string path = map.getString("path", name.c_str());
    const std::string type = map.getString("type", "region");
    const Color4F color = parseColor(map.getString("color", nullptr), Color4F());
    if (type == "region")
    {
        auto region = loader.newRegionAttachment(name, path);
        // The failure goes back as text instead of stopping here, so the caller can record it and
        // carry on with the remaining attachments.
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
            // "ffd" is the older name of the flag.
            mesh->setInheritsDeform(map.getBool("deform", map.getBool("ffd", true)));
            // Returns before any geometry is read: uvs, vertices and triangles are not looked at
            // for a linked mesh, which is tied to a parent mesh instead. Without a "skin" field
            // the parent is sought in the skin named "default".
            links.push_back({mesh.get(), slotIndex, map.getString("skin", "default"), map.getString("parent", "")});
            return mesh;
        }
        std::vector<float> uvs = readFloats(map.find("uvs"));
        // A mesh takes its vertex count from its uvs, two numbers per vertex, while boxes, clips
        // and paths below state theirs in "vertexCount". The count has to be taken before the uvs
        // are moved away.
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
    if (type == "clipping")
    {
        auto clip = loader.newClippingAttachment(name);
        readVertices(map, map.getInt("vertexCount", 0), *clip);
        return clip;
    }
    if (type == "path")
    {
        auto path = loader.newPathAttachment(name);
        readVertices(map, map.getInt("vertexCount", 0), *path);
        path->setShape(map.getBool("closed", false), map.getBool("constantSpeed", true),
                       readFloats(map.find("lengths")));
        return path;
    }
    if (type == "point")
    {
        auto point = loader.newPointAttachment(name);
        point->setPlacement(map.getFloat("x", 0.0f), map.getFloat("y", 0.0f), map.getFloat("rotation", 0.0f));
        return point;
    }
    // `error` stays empty here, so an unsupported type costs one attachment and a log line but
    // does not set the reader's error.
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
        // Matches by mesh address, not by name. If the later attachment is a linked mesh, its own
        // link is already in the list; it points at another mesh and therefore stays.
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [earlier](const PendingLink& link) { return link.mesh == earlier; }),
                    links.end());
    }
    skin.addAttachment(slotIndex, key, std::move(attachment));
}

} // namespace

// Keeps the first error of a read, since later ones are often its consequences: a region missing
// from the atlas can be followed by a deform timeline that finds no attachment.
void SkeletonJson::setError(const std::string& text)
{
    if (m_error.empty())
        m_error = text;
}

// Reads the sections in dependency order, because names are turned into indices or pointers by
// searching what is already in `data`. Null comes back for unreadable JSON, an unknown parent bone
// or an unknown slot bone. Other bad references set the error and skip the entry, so a caller may
// get data and an error text together.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const char* json, size_t length)
{
    // The error belongs to one read; without this, setError would keep the text of an earlier
    // file.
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
        const bool isKnown = std::any_of(std::begin(kVersions), std::end(kVersions), [&data](const char* version) {
            // Compares just the leading characters, so any version text starting with "3.8" counts
            // as 3.8.
            return data->m_version.compare(0, std::strlen(version), version) == 0;
        });
        // A file without a version is read without remark.
        if (!data->m_version.empty() && !isKnown)
            ENGINE_LOG("SkeletonJson: version %s read as 3.8", data->m_version.c_str());
    }

    if (const JsonItem* bones = root->find("bones"))
    {
        for (const JsonItem& map : bones->getChildren())
        {
            BoneData bone;
            bone.name = map.getString("name", "");
            // Equals the place the bone takes in m_bones, so BoneData::index and the result of
            // findBoneIndex agree while names are unique.
            bone.index = static_cast<int>(data->m_bones.size());
            // The null default tells a root, which names no parent and keeps -1, from a bone whose
            // named parent cannot be found.
            const char* parent = map.getString("parent", nullptr);
            if (parent)
            {
                // Searches only the bones read so far. A parent listed after its child, or a bone
                // naming itself, is therefore not found and ends the read, which keeps parents
                // ahead of their children in m_bones.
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
            bone.transformMode = readTransformMode(map, bone.name);
            bone.isSkinRequired = map.getBool("skin", false);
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
            // Unlike an unknown slot in a skin, this ends the whole read: skipping the slot would
            // leave later sections naming a slot that does not exist.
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
            else if (blend == "multiply")
                slot.blendMode = BlendMode::Multiply;
            else if (blend == "screen")
                slot.blendMode = BlendMode::Screen;
            else if (blend != "normal")
                ENGINE_LOG("SkeletonJson: slot %s: blend %s unknown, drawn as normal", slot.name.c_str(),
                           blend.c_str());
            if (const char* dark = map.getString("dark", nullptr))
            {
                // The presence of "dark" alone makes the slot two-coloured. If its text is no
                // colour, the default opaque black stays, and the slot still draws in a two-colour
                // batch.
                slot.hasDarkColor = true;
                slot.darkColor = parseColor(dark, slot.darkColor);
            }
            data->m_slots.push_back(slot);
        }
    }

    // Must come after the bones and slots the constraints name, and before the skins. Skins store
    // constraints as indices, and those hold only once the lists below have been sorted.
    readIkConstraints(*root, *data);
    readTransformConstraints(*root, *data);
    readPathConstraints(*root, *data);

    // Filled while the skins are read and worked off after the last one. The raw mesh pointers in
    // it stay good because replaceAttachment removes the link of a mesh it is about to free.
    std::vector<PendingLink> links;
    if (const JsonItem* skins = root->find("skins"))
    {
        for (const JsonItem& skinMap : skins->getChildren())
        {
            // The newer form: an array of {"name", "attachments", "bones", "ik", ...}.
            const bool isNamedObject = skins->isArray();
            // In the older form the skin's name is the key of its object, and that object holds
            // the slots directly.
            auto skin = std::make_unique<Skin>(isNamedObject ? std::string(skinMap.getString("name", ""))
                                                              : std::string(skinMap.getKey()));
            if (isNamedObject)
                readSkinConstraints(skinMap, *data, *skin);
            const JsonItem* attachments = isNamedObject ? skinMap.find("attachments") : &skinMap;
            for (const JsonItem& slotMap : attachments ? attachments->getChildren() : JsonChildren(nullptr, 0))
            {
                const int slotIndex = data->findSlotIndex(slotMap.getKey());
                // An unknown slot drops its own attachments only; the other slots of the skin are
                // still read.
                if (slotIndex < 0)
                {
                    setError("skin slot not found: " + slotMap.getKey());
                    continue;
                }
                for (const JsonItem& map : slotMap.getChildren())
                {
                    std::string error;
                    std::unique_ptr<Attachment> attachment = readAttachment(*m_loader, map, slotIndex, links, error);
                    if (attachment && attachment->getType() == AttachmentType::Clipping)
                    {
                        // No end slot, or one that does not exist, clips to the end of the draw order.
                        const char* end = map.getString("end", "");
                        // Slots are read before skins, so the end slot can be turned into an index
                        // at once, even when it comes later than this slot.
                        const int endSlot = data->findSlotIndex(end);
                        if (endSlot < 0 && end[0] != '\0')
                            ENGINE_LOG("SkeletonJson: clipping %s: end slot %s not found, clips to the end",
                                       attachment->getName().c_str(), end);
                        static_cast<ClippingAttachment*>(attachment.get())->setEndSlot(endSlot);
                    }
                    if (attachment)
                        replaceAttachment(*skin, slotIndex, slotMap.getKey(), map.getKey(), std::move(attachment),
                                          links);
                    if (!error.empty())
                        setError(error);
                }
            }
            // Borrowed from the unique_ptr moved on the next line. The Skin object itself does not
            // move, so the pointer stays good even when m_skins grows.
            if (skin->getName() == "default")
                data->m_defaultSkin = skin.get();
            data->m_skins.push_back(std::move(skin));
        }
    }
    for (const PendingLink& link : links)
    {
        const Skin* skin = data->findSkin(link.skin);
        const Attachment* parent = skin ? skin->getAttachment(link.slotIndex, link.parent) : nullptr;
        // The type test is what allows the static_cast below. A link that fails it leaves its mesh
        // in the skin without a parent, records the error, and the remaining links are still tied.
        if (!parent || parent->getType() != AttachmentType::Mesh)
        {
            setError("parent mesh not found: " + link.parent);
            continue;
        }
        link.mesh->setParentMesh(*static_cast<const MeshAttachment*>(parent));
    }
    size_t attachmentCount = 0;
    for (const auto& skin : data->m_skins)
        attachmentCount += skin->getAttachmentCount();
    // Only a log line: a skeleton of bare bones is still returned and its animations are still
    // read.
    if (attachmentCount == 0)
        ENGINE_LOG("SkeletonJson: no attachment in any of %zu skins: nothing will be drawn", data->m_skins.size());

    // Events come before animations because event keys look them up by name, store a pointer to
    // the definition and take their defaults from it.
    if (const JsonItem* events = root->find("events"))
    {
        for (const JsonItem& map : events->getChildren())
        {
            // Allocated one by one so that the addresses kept in event timelines do not change
            // while the list grows.
            auto event = std::make_unique<EventData>();
            event->name = map.getKey();
            event->intValue = map.getInt("int", 0);
            event->floatValue = map.getFloat("float", 0.0f);
            event->stringValue = map.getString("string", "");
            event->audioPath = map.getString("audio", "");
            event->volume = map.getFloat("volume", 1.0f);
            event->balance = map.getFloat("balance", 0.0f);
            data->m_events.push_back(std::move(event));
        }
    }

    if (const JsonItem* animations = root->find("animations"))
    {
        // Every entry gives an animation, even if some of its timelines had to be skipped, so the
        // list matches the file entry for entry.
        for (const JsonItem& map : animations->getChildren())
            data->m_animations.push_back(readAnimation(map, *data));
    }
    return data;
}

// A constraint that cannot work is logged and left out, not treated as an error of the file. A
// skin or animation that names it later does not find it, though, and that sets the error.
void SkeletonJson::readIkConstraints(const JsonItem& root, SkeletonData& data)
{
    const JsonItem* constraints = root.find("ik");
    if (!constraints)
        return;
    for (const JsonItem& map : constraints->getChildren())
    {
        IkConstraintData ik;
        ik.name = map.getString("name", "");
        ik.order = map.getInt("order", 0);
        const bool isGood = readBoneNames(map.find("bones"), data, ik.bones);
        ik.target = data.findBoneIndex(map.getString("target", ""));
        // A two-bone chain must be a parent and its child.
        const bool isChain = ik.bones.size() == 1 ||
                             (ik.bones.size() == 2 && isGood &&
                              data.m_bones[static_cast<size_t>(ik.bones[1])].parent == ik.bones[0]);
        // The three tests are separate because a single bone passes the chain test even when its
        // name was not found. For two bones, the chain test looks up the second one's parent only
        // after isGood has ruled out an index of -1.
        if (!isGood || !isChain || ik.target < 0)
        {
            ENGINE_LOG("SkeletonJson: ik constraint %s: bones or target missing, left out", ik.name.c_str());
            continue;
        }
        ik.mix = map.getFloat("mix", 1.0f);
        // Kept as a sign so that it can be used as a factor; ik timelines store the same 1 or -1.
        ik.bendDirection = map.getBool("bendPositive", true) ? 1 : -1;
        ik.isCompressing = map.getBool("compress", false);
        ik.isStretching = map.getBool("stretch", false);
        ik.isUniform = map.getBool("uniform", false);
        ik.softness = map.getFloat("softness", 0.0f);
        ik.isSkinRequired = map.getBool("skin", false);
        data.m_ikConstraints.push_back(ik);
    }
    // Sorted once, after the last push, because indices handed out later to skins and timelines
    // refer to this final order. The stable sort keeps file order among equals: orders 2, 0, 2
    // become 0, then the first 2, then the second.
    std::stable_sort(data.m_ikConstraints.begin(), data.m_ikConstraints.end(),
                     [](const IkConstraintData& a, const IkConstraintData& b) { return a.order < b.order; });
}

void SkeletonJson::readTransformConstraints(const JsonItem& root, SkeletonData& data)
{
    const JsonItem* constraints = root.find("transform");
    if (!constraints)
        return;
    for (const JsonItem& map : constraints->getChildren())
    {
        TransformConstraintData transform;
        transform.name = map.getString("name", "");
        transform.order = map.getInt("order", 0);
        const bool isGood = readBoneNames(map.find("bones"), data, transform.bones);
        transform.target = data.findBoneIndex(map.getString("target", ""));
        // Takes one bone or more, with no demand that they be related, unlike the ik chain above.
        if (!isGood || transform.bones.empty() || transform.target < 0)
        {
            ENGINE_LOG("SkeletonJson: transform constraint %s: bones or target missing, left out",
                       transform.name.c_str());
            continue;
        }
        transform.isLocal = map.getBool("local", false);
        transform.isRelative = map.getBool("relative", false);
        // The offsets are added to what the target gives, so their neutral value is 0, for the
        // scales too. The mixes further down default to 1, which is full effect.
        transform.offsetRotation = map.getFloat("rotation", 0.0f);
        transform.offsetX = map.getFloat("x", 0.0f);
        transform.offsetY = map.getFloat("y", 0.0f);
        transform.offsetScaleX = map.getFloat("scaleX", 0.0f);
        transform.offsetScaleY = map.getFloat("scaleY", 0.0f);
        transform.offsetShearY = map.getFloat("shearY", 0.0f);
        transform.rotateMix = map.getFloat("rotateMix", 1.0f);
        transform.translateMix = map.getFloat("translateMix", 1.0f);
        transform.scaleMix = map.getFloat("scaleMix", 1.0f);
        transform.shearMix = map.getFloat("shearMix", 1.0f);
        transform.isSkinRequired = map.getBool("skin", false);
        data.m_transformConstraints.push_back(transform);
    }
    // Same rule as for ik: sorted before any skin or timeline takes an index, with file order kept
    // among equal orders.
    std::stable_sort(data.m_transformConstraints.begin(), data.m_transformConstraints.end(),
                     [](const TransformConstraintData& a, const TransformConstraintData& b) { return a.order < b.order; });
}

void SkeletonJson::readPathConstraints(const JsonItem& root, SkeletonData& data)
{
    const JsonItem* constraints = root.find("path");
    if (!constraints)
        return;
    for (const JsonItem& map : constraints->getChildren())
    {
        PathConstraintData path;
        path.name = map.getString("name", "");
        path.order = map.getInt("order", 0);
        const bool isGood = readBoneNames(map.find("bones"), data, path.bones);
        // The target is a slot here, not a bone, because the path to follow is the attachment that
        // slot shows.
        path.target = data.findSlotIndex(map.getString("target", ""));
        if (!isGood || path.bones.empty() || path.target < 0)
        {
            ENGINE_LOG("SkeletonJson: path constraint %s: bones or target slot missing, left out", path.name.c_str());
            continue;
        }
        // Kept as text so that an unknown mode can still be told from a given default after the
        // mapping below.
        const std::string positionMode = map.getString("positionMode", "percent");
        const std::string spacingMode = map.getString("spacingMode", "length");
        const std::string rotateMode = map.getString("rotateMode", "tangent");
        // Each mapping ends in the mode that its default text stands for, so an unknown word acts
        // as if the field were absent. A spacingMode of "even" gives Length, and the test below
        // logs it.
        path.positionMode = positionMode == "fixed" ? PathPositionMode::Fixed : PathPositionMode::Percent;
        path.spacingMode = spacingMode == "fixed"     ? PathSpacingMode::Fixed
                           : spacingMode == "percent" ? PathSpacingMode::Percent
                                                      : PathSpacingMode::Length;
        path.rotateMode = rotateMode == "chain"        ? PathRotateMode::Chain
                          : rotateMode == "chainScale" ? PathRotateMode::ChainScale
                                                       : PathRotateMode::Tangent;
        if ((positionMode != "fixed" && positionMode != "percent") ||
            (spacingMode != "fixed" && spacingMode != "percent" && spacingMode != "length") ||
            (rotateMode != "chain" && rotateMode != "chainScale" && rotateMode != "tangent"))
            ENGINE_LOG("SkeletonJson: path constraint %s: a mode unknown, read as its default", path.name.c_str());
        path.offsetRotation = map.getFloat("rotation", 0.0f);
        path.position = map.getFloat("position", 0.0f);
        path.spacing = map.getFloat("spacing", 0.0f);
        path.rotateMix = map.getFloat("rotateMix", 1.0f);
        path.translateMix = map.getFloat("translateMix", 1.0f);
        path.isSkinRequired = map.getBool("skin", false);
        data.m_pathConstraints.push_back(path);
    }
    // Runs before the skins and animations are read, since both refer to path constraints by their
    // index in this sorted list.
    std::stable_sort(data.m_pathConstraints.begin(), data.m_pathConstraints.end(),
                     [](const PathConstraintData& a, const PathConstraintData& b) { return a.order < b.order; });
}

// Turns the names in a skin's own lists into indices for the skin. Bones and sorted constraints
// must be in `data` already. A name that is not found sets the error and is skipped, and the rest
// of the list is still read.
void SkeletonJson::readSkinConstraints(const JsonItem& map, const SkeletonData& data, Skin& skin)
{
    if (const JsonItem* bones = map.find("bones"))
    {
        for (const JsonItem& bone : bones->getChildren())
        {
            // An entry that is no string gets -1 without a search and ends in the same error as an
            // unknown name.
            const int index = bone.getKind() == JsonKind::String ? data.findBoneIndex(bone.getText()) : -1;
            if (index < 0)
                setError("skin bone not found: " + bone.getText());
            else
                skin.addBone(index);
        }
    }
    if (const JsonItem* constraints = map.find("ik"))
    {
        for (const JsonItem& constraint : constraints->getChildren())
        {
            // Finds nothing for a constraint that readIkConstraints left out, so one bad
            // constraint can show up here as the reader's error.
            const int index =
                constraint.getKind() == JsonKind::String ? data.findIkConstraintIndex(constraint.getText()) : -1;
            if (index < 0)
                setError("skin ik constraint not found: " + constraint.getText());
            else
                skin.addIkConstraint(index);
        }
    }
    if (const JsonItem* constraints = map.find("transform"))
    {
        for (const JsonItem& constraint : constraints->getChildren())
        {
            const int index = constraint.getKind() == JsonKind::String
                                  ? data.findTransformConstraintIndex(constraint.getText())
                                  : -1;
            if (index < 0)
                setError("skin transform constraint not found: " + constraint.getText());
            else
                skin.addTransformConstraint(index);
        }
    }
    if (const JsonItem* constraints = map.find("path"))
    {
        for (const JsonItem& constraint : constraints->getChildren())
        {
            const int index =
                constraint.getKind() == JsonKind::String ? data.findPathConstraintIndex(constraint.getText()) : -1;
            if (index < 0)
                setError("skin path constraint not found: " + constraint.getText());
            else
                skin.addPathConstraint(index);
        }
    }
}

// Gathers the timelines of one animation, section by section, into a single list. A name that is
// not found sets the error and skips what hangs on it; an unsupported timeline kind is only
// logged. Timelines hold pointers to attachments and events owned by `data`, so the skins must be
// final and the events read before this runs.
std::unique_ptr<Animation> SkeletonJson::readAnimation(const JsonItem& map, const SkeletonData& data)
{
    std::vector<Timeline> timelines;
    const std::string& animationName = map.getKey();
    // Shared by the timelines whose keys may carry a curve. It adds one time and one curve per
    // key, and readValues adds that key's values, so the lists stay in step. For the numeric
    // kinds, each key must add the same count of values, as nothing stores where a key's values
    // start.
    auto readKeys = [&animationName](const JsonItem& keys, Timeline& timeline, auto&& readValues) {
        for (const JsonItem& key : keys.getChildren())
        {
            timeline.times.push_back(key.getFloat("time", 0.0f));
            timeline.curves.push_back(readCurve(key, animationName));
            readValues(key, timeline);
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
                // The callback returns false before it reads any key when it does not know the
                // kind, so the timeline dropped here is still empty.
                if (!readTimeline(keys, timeline))
                {
                    ENGINE_LOG("SkeletonJson: %s timeline not supported (%s)", keys.getKey().c_str(),
                               animationName.c_str());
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
        if (kind != "translate" && kind != "scale" && kind != "shear")
            return false;
        // The neutral value for an axis the key leaves out: 1 for scale, 0 for translate and
        // shear. A key with only "x" 2 is stored as 2, 1 in a scale timeline and as 2, 0 in a
        // translate one.
        const float fallback = kind == "scale" ? 1.0f : 0.0f;
        timeline.type = kind == "scale" ? TimelineType::Scale
                                        : kind == "shear" ? TimelineType::Shear : TimelineType::Translate;
        readKeys(keys, timeline, [fallback](const JsonItem& key, Timeline& t) {
            t.values.push_back(key.getFloat("x", fallback));
            t.values.push_back(key.getFloat("y", fallback));
        });
        return true;
    });
    readSection("slots", false, [&readKeys](const JsonItem& keys, Timeline& timeline) {
        const std::string& kind = keys.getKey();
        // This kind stores names in place of numbers, in attachmentNames, one per key, and leaves
        // `values` empty.
        if (kind == "attachment")
        {
            timeline.type = TimelineType::Attachment;
            // Attachment keys never ease; their curves stay linear.
            readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                t.attachmentNames.push_back(key.getString("name", ""));
            });
            return true;
        }
        if (kind == "color")
        {
            timeline.type = TimelineType::Color;
            readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                // Four values per key, in the order r, g, b, a. A colour that cannot be read takes
                // the default colour, so the key still adds its four values.
                const Color4F color = parseColor(key.getString("color", nullptr), Color4F());
                t.values.insert(t.values.end(), {color.r, color.g, color.b, color.a});
            });
            return true;
        }
        if (kind != "twoColor")
            return false;
        timeline.type = TimelineType::TwoColor;
        readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
            const Color4F light = parseColor(key.getString("light", nullptr), Color4F());
            const Color4F dark = parseColor(key.getString("dark", nullptr), Color4F(0.0f, 0.0f, 0.0f, 1.0f));
            // Seven values per key: the light colour with its alpha, then the dark colour's rgb.
            // The dark alpha is left out because it is not used.
            t.values.insert(t.values.end(), {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b});
        });
        return true;
    });

    if (const JsonItem* constraints = map.find("ik"))
    {
        for (const JsonItem& keys : constraints->getChildren())
        {
            Timeline timeline;
            timeline.type = TimelineType::IkConstraint;
            timeline.target = data.findIkConstraintIndex(keys.getKey());
            // A constraint that was left out on reading is not found either, so its keys are
            // skipped and the error is set.
            if (timeline.target < 0)
            {
                setError("animation ik constraint not found: " + keys.getKey());
                continue;
            }
            readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                t.values.push_back(key.getFloat("mix", 1.0f));
                // The bend direction travels as a float beside the mix, making two values per key.
                // The other ik settings, such as softness, are not read from keys.
                t.values.push_back(key.getBool("bendPositive", true) ? 1.0f : -1.0f);
            });
            timelines.push_back(std::move(timeline));
        }
    }

    if (const JsonItem* constraints = map.find("transform"))
    {
        for (const JsonItem& keys : constraints->getChildren())
        {
            Timeline timeline;
            timeline.type = TimelineType::TransformConstraint;
            timeline.target = data.findTransformConstraintIndex(keys.getKey());
            if (timeline.target < 0)
            {
                setError("animation transform constraint not found: " + keys.getKey());
                continue;
            }
            readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                // Four values per key, in the order rotate, translate, scale, shear. A mix the key
                // leaves out counts as 1, not as the constraint's own setup mix.
                t.values.insert(t.values.end(), {key.getFloat("rotateMix", 1.0f), key.getFloat("translateMix", 1.0f),
                                                 key.getFloat("scaleMix", 1.0f), key.getFloat("shearMix", 1.0f)});
            });
            timelines.push_back(std::move(timeline));
        }
    }

    // Skin -> slot -> attachment -> keys; "ffd" is the older name of the section.
    for (const char* section : {"deform", "ffd"})
    {
        // Both spellings are tried in turn, so a file that holds both sections gets the timelines
        // of both.
        const JsonItem* skins = map.find(section);
        if (!skins)
            continue;
        for (const JsonItem& skinMap : skins->getChildren())
        {
            // May be null. It is not reported here but once per attachment below, so the error
            // text can name the full skin, slot and attachment path.
            const Skin* skin = data.findSkin(skinMap.getKey());
            for (const JsonItem& slotMap : skinMap.getChildren())
            {
                const int slotIndex = data.findSlotIndex(slotMap.getKey());
                for (const JsonItem& keys : slotMap.getChildren())
                {
                    // The slot index is tested before the call, so -1 is not passed to the skin.
                    const Attachment* found = skin && slotIndex >= 0 ? skin->getAttachment(slotIndex, keys.getKey())
                                                                     : nullptr;
                    // A single null test covers two cases: casting null gives null, and so does an
                    // attachment that is no VertexAttachment and therefore has no vertices to
                    // deform.
                    const auto* attachment = dynamic_cast<const VertexAttachment*>(found);
                    if (!attachment)
                    {
                        setError("deform attachment not found: " + skinMap.getKey() + "/" + slotMap.getKey() + "/" +
                                 keys.getKey());
                        continue;
                    }
                    Timeline timeline;
                    timeline.type = TimelineType::Deform;
                    timeline.target = slotIndex;
                    // Borrowed from the skin. The key values are laid out for this attachment's
                    // vertices, so they fit no other attachment with a different layout.
                    timeline.attachment = attachment;
                    // Each key passes the same `t.values`, and readDeformKey appends a full set to
                    // it, including the values the key does not mention.
                    readKeys(keys, timeline, [attachment, &animationName](const JsonItem& key, Timeline& t) {
                        readDeformKey(key, *attachment, animationName, t.values);
                    });
                    timelines.push_back(std::move(timeline));
                }
            }
        }
    }

    // "draworder" is the older spelling.
    for (const char* section : {"drawOrder", "draworder"})
    {
        const JsonItem* keys = map.find(section);
        if (!keys)
            continue;
        Timeline timeline;
        timeline.type = TimelineType::DrawOrder;
        for (const JsonItem& key : keys->getChildren())
        {
            timeline.times.push_back(key.getFloat("time", 0.0f));
            // Draw-order keys do not ease, but a default curve is still added per key so that
            // times and curves keep the same length.
            timeline.curves.emplace_back();
            const JsonItem* offsets = key.find("offsets");
            // A key without "offsets" stores an empty list, the same as one whose offsets
            // readDrawOrder refuses. The key itself is kept in both cases, so times and drawOrders
            // stay in step.
            timeline.drawOrders.push_back(offsets ? readDrawOrder(*offsets, data) : std::vector<int>());
        }
        timelines.push_back(std::move(timeline));
    }

    if (const JsonItem* events = map.find("events"))
    {
        // All event keys of the animation share this one timeline, which has no target of its own.
        Timeline timeline;
        timeline.type = TimelineType::Event;
        for (const JsonItem& key : events->getChildren())
        {
            const EventData* eventData = data.findEvent(key.getString("name", ""));
            // Skipped before anything is pushed, so times and events still match one to one.
            if (!eventData)
            {
                setError(std::string("event not found: ") + key.getString("name", ""));
                continue;
            }
            Event event;
            event.data = eventData;
            event.time = key.getFloat("time", 0.0f);
            // What a key leaves out comes from the event's definition. With 5 defined as the int
            // and 1 as the volume, a key holding only "int" 7 fires with 7 and volume 1.
            event.intValue = key.getInt("int", eventData->intValue);
            event.floatValue = key.getFloat("float", eventData->floatValue);
            event.stringValue = key.getString("string", eventData->stringValue.c_str());
            event.volume = key.getFloat("volume", eventData->volume);
            event.balance = key.getFloat("balance", eventData->balance);
            timeline.times.push_back(event.time);
            timeline.events.push_back(std::move(event));
        }
        timelines.push_back(std::move(timeline));
    }

    // The section is called "paths" here, while the constraints themselves are read from "path" at
    // the root.
    if (const JsonItem* constraints = map.find("paths"))
    {
        for (const JsonItem& constraintMap : constraints->getChildren())
        {
            const int index = data.findPathConstraintIndex(constraintMap.getKey());
            if (index < 0)
            {
                setError("animation path constraint not found: " + constraintMap.getKey());
                continue;
            }
            // One constraint can carry several timelines, one per kind, all with the same target
            // index.
            for (const JsonItem& keys : constraintMap.getChildren())
            {
                Timeline timeline;
                timeline.target = index;
                const std::string& kind = keys.getKey();
                if (kind == "position" || kind == "spacing")
                {
                    timeline.type = kind == "position" ? TimelineType::PathPosition : TimelineType::PathSpacing;
                    // The field that holds the value has the same name as the timeline kind, so
                    // one callback serves both, with one value per key.
                    const char* field = kind == "position" ? "position" : "spacing";
                    readKeys(keys, timeline, [field](const JsonItem& key, Timeline& t) {
                        t.values.push_back(key.getFloat(field, 0.0f));
                    });
                }
                else if (kind == "mix")
                {
                    timeline.type = TimelineType::PathMix;
                    readKeys(keys, timeline, [](const JsonItem& key, Timeline& t) {
                        // Two values per key, rotate before translate, each 1 when absent.
                        t.values.insert(t.values.end(),
                                        {key.getFloat("rotateMix", 1.0f), key.getFloat("translateMix", 1.0f)});
                    });
                }
                else
                {
                    ENGINE_LOG("SkeletonJson: %s timeline not supported (%s)", kind.c_str(), animationName.c_str());
                    continue;
                }
                timelines.push_back(std::move(timeline));
            }
        }
    }
    // Measured on the JSON and not on the timelines just built, which have been moved from by the
    // time the animation is made.
    return std::make_unique<Animation>(animationName, std::move(timelines), latestTime(map));
}

} // namespace engine
