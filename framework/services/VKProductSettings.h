#pragma once

// The product's own identifiers and links that the platform operations send. Placeholders: the real values
// belong to the published app's configuration, never to this source.
namespace VKProductSettings
{

// Identifies the product with the picture-sharing service (code 8).
inline constexpr const char* kSharingAppId = "SHARING_APP_ID_PLACEHOLDER";
// The store's search page for the maker's other apps (more-games button and dialog, codes 19 and 25).
inline constexpr const char* kMoreGamesSearchLink = "https://store.example.invalid/search?q=maker";
// The maker's page for parents (code 63).
inline constexpr const char* kForParentsLink = "https://maker.example.invalid/parents";
// The title character's story album (openVelliStory without a link).
inline constexpr const char* kStoryAlbumLink = "https://maker.example.invalid/story-album";

} // namespace VKProductSettings
