#pragma once

// Codecs, recognition, documents and speech libraries are loaded on their first use rather than at
// start-up. A feature asks here before it first calls one of them: when a library cannot be
// loaded the feature fails with its own error instead of ending the process.
namespace LazyLibraries {

// Groups of libraries loaded together.
inline constexpr const char* media = "media";
inline constexpr const char* recognition = "recognition";
inline constexpr const char* documents = "documents";
inline constexpr const char* speech = "speech";

// Loads the group's libraries (once); false when one of them cannot be loaded, which is logged
// once per group with the loader's message.
bool available(const char* group);

} // namespace LazyLibraries
