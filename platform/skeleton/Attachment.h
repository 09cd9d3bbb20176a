#pragma once

#include <string>

namespace engine
{

enum class AttachmentType
{
    Region,
    Mesh,
    LinkedMesh,
    BoundingBox,
    // Clips the slots drawn after it, up to its end slot; never drawn itself.
    Clipping,
    // A named point and direction in its bone's space; never drawn.
    Point,
    // Curves that path constraints move bones along; never drawn.
    Path,
};

// Something a slot can show. Attachments belong to a skin of a skeleton data (or to whoever made them at
// run time); slots only borrow them. Read-only once the data is built.
class Attachment
{
public:
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& getName() const { return m_name; }
    AttachmentType getType() const { return m_type; }

protected:
    Attachment(const std::string& name, AttachmentType type) : m_name(name), m_type(type) {}
    void setType(AttachmentType type) { m_type = type; }

private:
    std::string m_name;
    AttachmentType m_type;
};

} // namespace engine
