#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine
{

class Animation;
class AttachmentLoader;
class JsonItem;
class SkeletonData;
class Skin;

// Reads skeleton JSON of the format versions 3.4 to 3.8, in either skin and curve form (see README.md in
// this folder for what is read) into
// a SkeletonData, making attachments through the loader (borrowed for the reader's life). Scale is
// always 1. Safe on a worker thread; one reader per thread.
class SkeletonJson
{
public:
    explicit SkeletonJson(const AttachmentLoader& loader) : m_loader(&loader) {}

    // Null on malformed JSON or a broken structure (an unknown parent bone, a slot on a missing bone).
    // Problems the data survives (a region missing from the atlas: that attachment is left out) still
    // answer the data. Either way getError() then holds a text; features outside the subset are logged.
    // Also logged, and the data still answered: an attachment key repeated in a skin's slot (the later
    // attachment replaces the earlier), a vertex list with counts or bone indices that are no integers or
    // too few values for its vertices (the attachment keeps no vertices), and a triangle naming an index
    // outside 0..65535 (left out).
    std::unique_ptr<SkeletonData> readSkeletonData(const char* json, size_t length);
    // Empty when the last read had no problem.
    const std::string& getError() const { return m_error; }

private:
    void setError(const std::string& text);
    std::unique_ptr<Animation> readAnimation(const JsonItem& map, const SkeletonData& data);
    void readIkConstraints(const JsonItem& root, SkeletonData& data);
    void readTransformConstraints(const JsonItem& root, SkeletonData& data);
    void readPathConstraints(const JsonItem& root, SkeletonData& data);
    // The newer skin form's own bones and constraints.
    void readSkinConstraints(const JsonItem& map, const SkeletonData& data, Skin& skin);

    const AttachmentLoader* m_loader;
    std::string m_error;
};

} // namespace engine
