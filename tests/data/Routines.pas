unit Routines;
{ A unit for the routine finder: procedure Commented; begin end; }

interface

type
  TProc = procedure(X: Integer);
  TMethod = procedure of object;
  TShape = class(TObject)
  private
    FSize: Integer;
  public
    constructor Create(Size: Integer);
    destructor Destroy; override;
    function Area: Integer; virtual;
    class function Make: TShape;
    procedure Grow; overload;
    procedure Grow(By: Integer); overload;
  end;
  TForward = class;
  TMeta = class of TShape;
  IPainter = interface
    procedure Paint;
  end;
  TPoint = record
    X, Y: Integer;
    class operator Add(A, B: TPoint): TPoint;
    case Kind: Integer of
      0: (Tag: Integer);
  end;
  TList<T> = class
    procedure Add(Item: T);
  end;

procedure Draw(Shape: TShape);
function Twice(X: Integer): Integer;

implementation

function Missing: Integer; external 'libm';
procedure Later; forward;

constructor TShape.Create(Size: Integer);
begin
  FSize := Size;
end;

destructor TShape.Destroy;
begin
  inherited Destroy;
end;

function TShape.Area: Integer;
var
  Box: record
    W, H: Integer;
  end;
  // procedure InAComment;

  function Side: Integer;

    procedure Deeper;
    begin
      case FSize of
        0: Exit;
      end;
    end;

  begin
    try
      Deeper;
    finally
      Result := FSize;
    end;
  end;

begin
  Box.W := Side;
  Result := Box.W * Box.W;
end;

class function TShape.Make: TShape;

  // A4 pages hold 86 lines: the next routine starts the second page.


  function Fresh: TShape;
  begin
    Result := TShape.Create(1);
  end;

  function Spare: TShape;
  begin
    Result := nil;
  end;

begin
  Result := Fresh;
end;

procedure TShape.Grow;
const
  Said = 'procedure InAString; begin end;';
begin
  Inc(FSize);
end;

procedure TShape.Grow(By: Integer);
begin
  asm
    nop
  end;
  Inc(FSize, By);
end;

class operator TPoint.Add(A, B: TPoint): TPoint;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

procedure TList<T>.Add(Item: T);
var
  Run: TProc;
begin
end;

procedure Later;
begin
end;

procedure Draw(Shape: TShape);
type
  TLocal = class
    procedure Method;
  end;
begin
  Shape.Grow;
end;

function Twice(X: Integer): Integer; assembler;
asm
  add eax, eax
end;

initialization
  Twice(1);
finalization
end.
