/*
 * Draws each placement as an indexed mesh, timing the spin by GLFW's clock, so GLFW must be
 * initialised and the GL context current.
 */
#include "render/draw_placements.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "render/placements.h"

void drawPlacements(const ShaderProgram& program, GLint modelLocation, const QuadMesh& quad,
                    const CubeMesh& cube, int showCubes)
{
    GLsizei indexCount = 6;
    if (showCubes == 0) {
        glBindVertexArray(quad.vertexArray);
    } else {
        glBindVertexArray(cube.vertexArray);
        indexCount = 36;
    }
    for (unsigned i = 0; i < placementCount; ++i) {
        // Read per placement, so each sees a slightly later time than the last.
        const float t = static_cast<float>(glfwGetTime());
        program.setMat4(modelLocation, placementModel(i, t));
        // The null pointer means byte offset 0 into the index buffer that the vertex array
        // recorded.
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
}
