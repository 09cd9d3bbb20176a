#pragma once

#include "platform/scene/Node.h"

#include <string>
#include <vector>

namespace engine
{
class RenderTexture;
class Sprite;
} // namespace engine

// The kite under construction in the kite workshop: its shape (1 to 5), its material (1 to 6, -1 none) and the
// wing and tail kind in each slot (0 empty). It draws the material cut to the shape's outline into a render
// texture, its only child, centred on the node's position, and stores the finished kite in the four settings
// "P001_kiteNo", "P001_materialNo", "P001_wingNo" and "P001_tailNo". Kept by its parent; main thread only.
//
// A picture that does not load, or a missing GL context, leaves the kite undrawn with a log line; the numbers
// are kept all the same.
class KiteMaterial : public engine::Node
{
public:
    static constexpr int kNoMaterial = -1;

    // Autoreleased; never null.
    static KiteMaterial* create();

    // Only the first call acts: loads the shape's picture, makes the render texture of its size and draws.
    void setShape(int shape);
    // Shows material n cut to the shape and draws again.
    void setMaterial(int material);
    // Draws the kite again into its render texture, at once (also from inside a touch handler). Nothing before
    // setShape.
    void refreshMaterial();

    int getShape() const { return m_shape; }
    int getMaterial() const { return m_material; }
    void setWing(const std::vector<int>& kinds) { m_wings = kinds; }
    void setTail(const std::vector<int>& kinds) { m_tails = kinds; }
    std::vector<int> getWingListNo() const { return m_wings; }
    std::vector<int> getTailListNo() const { return m_tails; }
    // Null before setShape or without GL.
    engine::RenderTexture* getRenderTexture() const { return m_texture; }

    // Writes the four settings in the order shape, material, wings, tails; no flush.
    void saveKite() const;
    // Reads them: absent integers read 0, and the stored entries are appended to the two lists. No pictures.
    void loadKite();

    // The stored text of a list: each entry's digits followed by ","; "" for no entry.
    static std::string listToText(const std::vector<int>& kinds);
    // Splits at commas (runs of commas count as one, empty pieces are dropped) and reads each piece's leading
    // digits, saturating at the int range; a piece without leading digits reads 0.
    static void appendTextToList(const std::string& text, std::vector<int>& kinds);

protected:
    KiteMaterial() = default;
    ~KiteMaterial() override;

private:
    engine::Sprite* m_base = nullptr;
    engine::Sprite* m_materialSprite = nullptr;
    engine::RenderTexture* m_texture = nullptr;
    int m_shape = 0;
    int m_material = kNoMaterial;
    std::vector<int> m_wings;
    std::vector<int> m_tails;
};
