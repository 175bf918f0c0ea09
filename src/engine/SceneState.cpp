// The state the engine's context starts with, also what the frame benchmark's bare loop draws in.
#include "engine/SceneState.h"

#include "engine/Gl.h"

namespace kordava {

void SetUpSceneState() {
  glClearColor(0, 0, 0, 1);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_NORMALIZE);  // the mesh's scaling would otherwise lengthen its normals
  glFrontFace(GL_CW);      // front faces run clockwise on screen in a left-handed world
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glPointSize(2.0f);
  // One light from the viewer: a surface facing the camera shows its texture's own colours
  // (ambient + diffuse = 1), surfaces turned away darken to a quarter.
  const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1}, diffuse[] = {0.75f, 0.75f, 0.75f, 1},
                black[] = {0, 0, 0, 1}, towardsViewer[] = {0, 0, 1, 0};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glEnable(GL_LIGHT0);
}

}  // namespace kordava
