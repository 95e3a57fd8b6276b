# Reads an Inventor or VRML file with Coin and prints every triangle's corners, one per line.
import sys
from pivy import coin
coin.SoDB.init()
inp = coin.SoInput()
if not inp.openFile(sys.argv[1]):
    sys.exit(2)
root = coin.SoDB.readAll(inp)
if root is None:
    sys.exit(3)
root.ref()
out = []
def triangle(data, action, a, b, c):
    out.append(" ".join("%.4f %.4f %.4f" % tuple(v.getPoint().getValue()) for v in (a, b, c)))
cb = coin.SoCallbackAction()
cb.addTriangleCallback(coin.SoShape.getClassTypeId(), triangle, None)
cb.apply(root)
print(len(out))
for line in out:
    print(line)
