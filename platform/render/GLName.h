#pragma once

namespace engine
{

// One GL buffer or vertex-array name together with the context it was made in, for nodes that keep their own
// GL objects. A name is deleted only in its own context: one of an older context is forgotten, since a newer
// context may have handed the same number out again. Held by value by its owner; GL thread only.
class GLName
{
public:
    enum class Kind
    {
        Buffer,
        // Where GLVertexArray::isSupported(); otherwise renew() leaves the name 0.
        VertexArray,
    };

    explicit GLName(Kind kind) : m_kind(kind) {}
    ~GLName();
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;

    // Deletes the name when it belongs to the current context, then makes a new one there; 0 without GL.
    void renew();
    // True when there is a name and it belongs to the current context.
    bool isCurrent() const;
    unsigned int get() const { return m_name; }

private:
    void deleteIfCurrent();

    Kind m_kind;
    unsigned int m_name = 0;
    unsigned int m_generation = 0;
};

} // namespace engine
