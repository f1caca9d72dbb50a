#version 330 core
in vec3 vertexColour;
in vec2 texCoord;

out vec4 fragColour;

uniform sampler2D texture1;
uniform sampler2D texture2;
uniform int renderingType;

void main()
{
    vec4 first = texture(texture1, texCoord);
    vec4 second = texture(texture2, texCoord);
    if (renderingType == 1) {
        // The second image over the first, where its alpha lets it.
        fragColour = vec4(mix(first.rgb, second.rgb, second.a), 1.0);
    } else if (renderingType == 2) {
        fragColour = vec4(vertexColour, 1.0);
    } else {
        fragColour = vec4(vertexColour * first.rgb, 1.0);
    }
}
