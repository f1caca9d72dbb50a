#pragma once

// The two images the textures are made from, relative to the working
// directory; the image tool writes them there too.
constexpr const char* texture1Path = "resources/image_icon1.jpg";
constexpr const char* texture2Path = "resources/image_icon2_w_transparency.png";
